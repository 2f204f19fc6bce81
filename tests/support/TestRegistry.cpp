#include "TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled by the static initialisers of the test sources, so it must exist
// before the first of them runs, whatever the order of the objects.
std::map<std::string, TestRegistry::Entry> &tests()
{
    static std::map<std::string, TestRegistry::Entry> entries;
    return entries;
}

std::string testName(const char *sourcePath)
{
    std::string name(sourcePath);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool TestRegistry::add(const char *sourcePath, Entry entry)
{
    const std::string name = testName(sourcePath);
    if (!tests().emplace(name, entry).second) {
        // Two sources of one name would leave one of them never run.
        std::fprintf(stderr, "Two tests are named %s\n", name.c_str());
        std::abort();
    }
    return true;
}

int TestRegistry::run(int argc, char *argv[])
{
    const auto found = argc > 1 ? tests().find(argv[1]) : tests().end();
    if (found == tests().end()) {
        std::fprintf(stderr, "Usage: %s <test> [Qt Test arguments]\nTests:\n",
                     argc > 0 ? argv[0] : "tests");
        for (const auto &[name, entry] : tests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees the program's name and then its own arguments, as a test
    // program of its own would.
    std::vector<char *> testArgv(argv, argv + argc);
    testArgv.erase(testArgv.begin() + 1);
    testArgv.push_back(nullptr);
    return found->second(argc - 1, testArgv.data());
}

int main(int argc, char *argv[])
{
    return TestRegistry::run(argc, argv);
}
