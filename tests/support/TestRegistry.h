#pragma once

// The test sources of a folder link into one program, which runs the test
// named on its command line in a process of its own: a folder's tests then
// share one link and one copy of the code they instantiate alike, where each
// used to be a program of its own. Every test source starts with this header
// (the build puts it first), which turns the QTEST_MAIN family into an entry
// of the program's list of tests.
#include <QtTest>

class TestRegistry
{
public:
    using Entry = int (*)(int argc, char *argv[]);

    // Files the test of the source at sourcePath under the source's file name
    // without folder and suffix. Returns true, for the static initialiser.
    static bool add(const char *sourcePath, Entry entry);

    // Runs the test named by argv[1] with Qt Test's own arguments after it,
    // as if it were a program of its own. Without a known name, lists the
    // tests and returns 2.
    static int run(int argc, char *argv[]);
};

// Qt Test's own main, made a function of the test's source and filed. Qt 6's
// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN all expand to this
// macro; a Qt whose macros did not would leave a main in every source, which
// the link refuses.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    static int kavTestMain_##TestObject(int argc, char *argv[]) \
    { \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    [[maybe_unused]] static const bool kavTestFiled_##TestObject = \
        TestRegistry::add(__FILE__, &kavTestMain_##TestObject);
