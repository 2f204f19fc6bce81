// The workbook writer and QuaZip in one program.
//
// The workbook writer packs its parts with the system's minizip, calling
// zipOpen with a file path. QuaZip carries its own minizip under the same
// names, and in a program that loads QuaZip first (as every program over the
// records views does, and QuaZip itself needs) all of those names bind to
// QuaZip's copies, whose zipOpen takes a QIODevice: handed a path, it reads
// the path as a device and crashes. This definition of zipOpen comes before
// both libraries and opens the path as a QFile for QuaZip's zip code, which
// then serves the writer's later calls (new entry, write, close entry,
// close) as it serves QuaZip. QuaZip itself never calls zipOpen.
//
// Linked into every program of the records views (see CMakeLists.txt), even
// though nothing here refers to it.

#include <zip.h>

#include <QFile>

#include <memory>

namespace {

// The file of the workbook being packed: one at a time, on the GUI thread;
// closed by zipClose (auto close), deleted when the next one opens.
std::unique_ptr<QFile> &workbookFile()
{
    static std::unique_ptr<QFile> file;
    return file;
}

} // namespace

extern "C" zipFile ZEXPORT zipOpen(voidpf file, int append)
{
    if (!file)
        return nullptr;
    std::unique_ptr<QFile> &device = workbookFile();
    device = std::make_unique<QFile>(QFile::decodeName(static_cast<const char *>(file)));
    return zipOpen3(device.get(), append, nullptr, nullptr, ZIP_AUTO_CLOSE);
}
