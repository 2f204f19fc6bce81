/*
 * Checks FileUtilities from pure string helpers up to calls that list, copy, clear and replace
 * real files. The string tests compare table rows with literal results, while the disk tests build
 * a small tree in their own temporary folder and look at what is left afterwards. Permission tests
 * make the call while an UnprivilegedUser object is alive and carry the result out of that block
 * before checking it. The replacement tests care as much about failure as success: the old bytes,
 * the reported reason and the absence of leftover files are all checked.
 */
#include <QtTest>

#include "FileSizeLimit.h"
#include "FileUtilities.h"
#include "TestSupport.h"
#include "UnprivilegedUser.h"

#include <cerrno>
#include <cstring>

namespace {

// Creates a file (and its folders) below root with the given content.
bool makeFile(const QString &root, const QString &relative, const QByteArray &content = "x")
{
    const QString path = root + QLatin1Char('/') + relative;
    // Opening a file for writing does not create its folders, so they are made first.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(content) == content.size();
}

// A file that is missing or cannot be opened gives an empty array, just like an empty file.
// Callers compare with non-empty content, so the two cannot be confused.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Restores the working directory on scope exit.
struct CurrentDirRestorer
{
    // Declare it after the QTemporaryDir: locals are destroyed in reverse order, so the process
    // leaves the temporary folder before that folder is deleted.
    QString previous = QDir::currentPath();
    ~CurrentDirRestorer() { QDir::setCurrent(previous); }
};

} // namespace

class tst_FileUtilities : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot with the _data suffix first, then runs its partner once for each row.
    void folderSlash_data();
    void folderSlash();
    void acceptableFileName_data();
    void acceptableFileName();
    void fileNames_data();
    void fileNames();
    void base64_data();
    void base64();
    void filesizeNice_data();
    void filesizeNice();
    void sizesOnDisk();
    void createIfNotExists();
    void folderWriteProblem_data();
    void folderWriteProblem();
    void createRelativeFolderFromWorkingDirectory();
    void getFilesOfType_data();
    void getFilesOfType();
    void getFilesOfTypesFromResources();
    void getSubfolders();
    void listingsEndOnLinkCycles();
    void copyFolderStructure();
    void clearFolder();
    void removeFile();
    void replaceFile();
    void replaceFileGivesTheSystemsReason_data();
    void replaceFileGivesTheSystemsReason();
    void replaceFileIfUnchanged_data();
    void replaceFileIfUnchanged();
};

void tst_FileUtilities::folderSlash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // The literal is C:\data\\rec. Turned slashes give C:/data//rec, the double one shrinks to
    // one, and a slash is added at the end.
    QTest::newRow("backslashes") << "C:\\data\\\\rec" << "C:/data/rec/";
    // The first two of the three slashes become one and the third stays; the result is not scanned
    // again, so a//b remains.
    QTest::newRow("one pass over slashes") << "a///b" << "a//b/";
    QTest::newRow("already ends with slash") << "/x/" << "/x/";
    // An empty path stays empty; an added slash would turn it into the root folder.
    QTest::newRow("empty") << "" << "";
}

void tst_FileUtilities::folderSlash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileUtilities::FolderSlash(path), expected);
}

void tst_FileUtilities::acceptableFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("blank and dot") << "rec 01.edf" << true;
    QTest::newRow("pipe") << "a|b" << true;
    // Acceptable says only that no forbidden character occurs, so a caller that needs a name must
    // test for an empty one itself.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("cyrillic") << "запись" << true;
    for (const char *bad : {"a:b", "a/b", "a\\b", "x?", "a*", "a<b", "a>b", "a\"b"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << false;
}

void tst_FileUtilities::acceptableFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, acceptable);
    QCOMPARE(FileUtilities::acceptableFileName(name), acceptable);
}

void tst_FileUtilities::fileNames_data()
{
    // The helpers run while the table is filled and the rows hold their results, which lets one
    // test slot cover functions with different signatures.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("filename without extension") << FileUtilities::filename("C:/x/rec.edf", false) << "rec";
    QTest::newRow("filename with extension") << FileUtilities::filename("C:/x/rec.edf", true) << "rec.edf";
    QTest::newRow("filename no suffix") << FileUtilities::filename("C:/x/README", false) << "README";
    QTest::newRow("filename last suffix only") << FileUtilities::filename("/x/a.tar.gz", false) << "a.tar";
    QTest::newRow("filetype") << FileUtilities::filetype("/x/a.tar.gz") << "gz";
    QTest::newRow("suffix only at the end")
        << FileUtilities::replaceFileSuffix("C:/edf/rec.edf", "bdf") << "C:/edf/rec.bdf";
    // Replacing the text wherever it occurs would give /r/bdf.bdf.
    QTest::newRow("suffix text inside name kept")
        << FileUtilities::replaceFileSuffix("/r/edf.edf", "bdf") << "/r/edf.bdf";
    // The dot in the folder name must not be taken for the start of the suffix, and of raw.bdf
    // only bdf is exchanged.
    QTest::newRow("dotted folder, last suffix")
        << FileUtilities::replaceFileSuffix("/a.b/rec.raw.bdf", "edf") << "/a.b/rec.raw.edf";
    // Without a suffix the result is empty, not the unchanged path, so check it before using it as
    // a file name.
    QTest::newRow("no suffix gives empty") << FileUtilities::replaceFileSuffix("C:/x/README", "bdf") << "";
}

void tst_FileUtilities::fileNames()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_FileUtilities::base64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("one byte") << "a" << "YQ==";
    // The letter is two bytes in UTF-8, D0 A9, which fill three base64 digits and need one padding
    // sign.
    QTest::newRow("utf8") << "Щ" << "0Kk=";
    QTest::newRow("empty") << "" << "";
    // This row and the next two bring in the slash and the plus, the digits that percent encoding
    // has to change.
    QTest::newRow("slash") << "???" << "Pz8/";
    QTest::newRow("plus") << "~~~" << "fn5+";
    QTest::newRow("slash and padding") << QString::fromUtf8("ÿþ") << "w7/Dvg==";
}

void tst_FileUtilities::base64()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(FileUtilities::base64_encode(text), encoded);
    QCOMPARE(FileUtilities::base64_decode(encoded), text);
    QCOMPARE(FileUtilities::base64_decode_as_bytes(encoded), text.toUtf8());

    QString percent = encoded;
    // None of the inserted codes contains a character replaced later, so the order of the three
    // does not matter: w7/Dvg== becomes w7%2FDvg%3D%3D.
    percent.replace("+", "%2B").replace("=", "%3D").replace("/", "%2F");
    QCOMPARE(FileUtilities::base64_decodeFromPercentEncoding(percent), text);
    // The same text as bytes goes through the QByteArray overload and must decode alike.
    QCOMPARE(FileUtilities::base64_decodeFromPercentEncoding(percent.toUtf8()), text);
}

void tst_FileUtilities::filesizeNice_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("below a kilobyte") << qint64(1023) << 2 << "1023 B";
    // A unit is left only when the size is above 1024 of it, so exactly 1024 bytes stay bytes and,
    // two rows on, 1048576 bytes stay 1024.00 KB.
    QTest::newRow("exactly 1024 stays bytes") << qint64(1024) << 2 << "1024 B";
    QTest::newRow("kilobytes") << qint64(1536) << 2 << "1.50 KB";
    QTest::newRow("exactly a megabyte") << qint64(1048576) << 2 << "1024.00 KB";
    // The one extra byte has no effect at this precision.
    QTest::newRow("megabytes, precision 1") << qint64(3 * 1048576 + 1) << 1 << "3.0 MB";
    // The cast comes before the shift because 10 shifted by 40 bits does not fit an int.
    QTest::newRow("terabytes") << (qint64(10) << 40) << 0 << "10 TB";
}

void tst_FileUtilities::filesizeNice()
{
    QFETCH(qint64, bytes);
    QFETCH(int, precision);
    QFETCH(QString, expected);
    QCOMPARE(FileUtilities::filesizeNice(bytes, precision), expected);
}

void tst_FileUtilities::sizesOnDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(makeFile(root, "a.bin", QByteArray(1536, 'a')));
    QVERIFY(makeFile(root, "sub/b.bin", QByteArray(100, 'b')));
    QVERIFY(makeFile(root, "sub/deeper/c.bin", QByteArray(10, 'c')));
    QVERIFY(makeFile(root, ".hidden", QByteArray(5000, 'h')));
    QVERIFY(QFile::link(root + "/a.bin", root + "/sub/link.bin"));

    // The sum is 1646. The hidden file's 5000 bytes are left out, and so is the link, which would
    // count a.bin a second time and give 3182.
    QCOMPARE(FileUtilities::dirsize(root), qint64(1536 + 100 + 10));
    QCOMPARE(FileUtilities::dirsize(root + "/missing"), qint64(0));
    QCOMPARE(FileUtilities::filesize(root + "/a.bin"), qint64(1536));
    QCOMPARE(FileUtilities::filesize(root + "/missing"), qint64(0));
    QCOMPARE(FileUtilities::filesizeNice(root + "/a.bin"), QStringLiteral("1.50 KB"));
    // A missing file has size 0 as a number, but its text is empty rather than "0 B".
    QCOMPARE(FileUtilities::filesizeNice(root + "/missing"), QString());
}

void tst_FileUtilities::createIfNotExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFile(dir.path(), "existing/keep.txt"));
    // An existing folder counts as success and keeps its content.
    QVERIFY(FileUtilities::createIfNotExists(dir.path() + "/existing"));
    QVERIFY(QFile::exists(dir.path() + "/existing/keep.txt"));

    QVERIFY(FileUtilities::createIfNotExists(dir.path() + "/a/b/c/"));
    QVERIFY(QFileInfo(dir.path() + "/a/b/c").isDir());

    // The expected message must be announced before the call that prints it, and the test fails if
    // it never comes. A folder cannot be made below keep.txt, because that is a file.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^MKPATH .*keep.txt/sub.* false$"));
    QVERIFY(!FileUtilities::createIfNotExists(dir.path() + "/existing/keep.txt/sub"));
}

void tst_FileUtilities::createRelativeFolderFromWorkingDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CurrentDirRestorer restorer;
    QVERIFY(QDir::setCurrent(dir.path()));

    QVERIFY(FileUtilities::createIfNotExists("a/b"));
    QVERIFY(QFileInfo(dir.path() + "/a/b").isDir());
    // The relative path must be applied once; applied again from inside the new folder it would
    // leave a/b/a/b.
    QVERIFY(!QFileInfo::exists(dir.path() + "/a/b/a"));
}

void tst_FileUtilities::getFilesOfType_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("expected");
    const QStringList edfOnly{"a.edf", "b.EDF"};
    QTest::newRow("case-insensitive, sorted") << QStringList{"edf"} << false << edfOnly;
    QTest::newRow("wildcard form") << QStringList{"*.edf"} << false << edfOnly;
    QTest::newRow("dotted form") << QStringList{".edf"} << false << edfOnly;
    QTest::newRow("two types") << QStringList{"edf", "txt"} << false << QStringList{"a.edf", "b.EDF", "c.txt"};
    // A folder's own files come before those of its subfolders, at every level.
    QTest::newRow("recursive, subfolders after")
        << QStringList{"edf"} << true << QStringList{"a.edf", "b.EDF", "sub/d.edf", "sub/z/e.edf"};
    // An empty type switches the filter off, so folders and the two dot entries appear as well;
    // the hidden file still does not.
    QTest::newRow("no type lists folders too")
        << QStringList{""} << false << QStringList{".", "..", "a.edf", "b.EDF", "c.txt", "sub"};
}

void tst_FileUtilities::getFilesOfType()
{
    QFETCH(QStringList, extensions);
    QFETCH(bool, recursive);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // b.EDF is made before a.edf, so the sorted result does not just follow the order of creation.
    for (const char *name : {"b.EDF", "a.edf", "c.txt", "sub/d.edf", "sub/z/e.edf", ".hidden.edf"})
        QVERIFY(makeFile(dir.path(), QString::fromLatin1(name)));

    QCOMPARE(FileUtilities::getFilesOfTypes(dir.path(), extensions, recursive, false), expected);

    // The same list with the folder in front. The call below passes the folder with a trailing
    // slash, which must not show up doubled in the paths.
    QStringList full;
    for (const QString &item : expected)
        full.append(QDir(dir.path()).absolutePath() + "/" + item);
    QCOMPARE(FileUtilities::getFilesOfTypes(dir.path() + "/", extensions, recursive, true), full);

    // With one extension the single-type function must agree with the list version.
    if (extensions.size() == 1)
        QCOMPARE(FileUtilities::getFilesOfType(dir.path(), extensions.first(), recursive, false), expected);
    // A missing folder gives an empty list, which callers cannot tell from a folder without
    // matches.
    QCOMPARE(FileUtilities::getFilesOfTypes(dir.path() + "/missing", extensions, recursive, false),
             QStringList());
}

void tst_FileUtilities::getFilesOfTypesFromResources()
{
    // Translations are found this way below the resource root; the paths
    // must open as they are.
    const QStringList found = FileUtilities::getFilesOfType(":", "qm", true, true);
    QVERIFY(found.contains(":/translations/fixture_de_DE.qm"));
    for (const QString &path : found)
        QVERIFY2(QFile::exists(path), qPrintable(path));
    // Without full paths the names are relative to the folder asked for, here just the file name.
    QCOMPARE(FileUtilities::getFilesOfType(":/translations", "qm", false, false),
             QStringList{"fixture_de_DE.qm"});
}

void tst_FileUtilities::getSubfolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *folder : {".git/objects", "B", "a/x/deep", "a/y"})
        QVERIFY(QDir().mkpath(dir.path() + "/" + folder));
    QVERIFY(makeFile(dir.path(), "file.txt"));

    // Hidden .git and the plain file are left out. The order ignores case, since a byte order
    // would put B before a, and every name ends with a slash.
    QCOMPARE(FileUtilities::GetSubfolders(dir.path(), false, false), (QStringList{"a/", "B/"}));
    // Each folder is followed by its whole subtree before its next sibling: a/x/deep/ comes ahead
    // of a/y/.
    QCOMPARE(FileUtilities::GetSubfolders(dir.path(), false, true),
             (QStringList{"a/", "a/x/", "a/x/deep/", "a/y/", "B/"}));
    const QString root = FileUtilities::FolderSlash(dir.path());
    QCOMPARE(FileUtilities::GetSubfolders(dir.path(), true, true),
             (QStringList{root + "a/", root + "a/x/", root + "a/x/deep/", root + "a/y/", root + "B/"}));
    QCOMPARE(FileUtilities::GetSubfolders(dir.path() + "/missing", false, true), QStringList());
}

void tst_FileUtilities::listingsEndOnLinkCycles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(makeFile(root, "a/rec.edf"));
    QVERIFY(QDir().mkpath(root + "/b"));
    // a/up points back to the root (a cycle); a/side to a sibling (no cycle).
    QVERIFY(QFile::link(root, root + "/a/up"));
    // Folder b is empty, so following this link adds nothing below a/side/.
    QVERIFY(QFile::link(root + "/b", root + "/a/side"));

    // The link back to the root is listed as a folder but not entered; otherwise a/up/a/ and so on
    // would follow without end.
    QCOMPARE(FileUtilities::GetSubfolders(root, false, true),
             (QStringList{"a/", "a/side/", "a/up/", "b/"}));
    // The file is found once. Going through the link would report it again as a/up/a/rec.edf.
    QCOMPARE(FileUtilities::getFilesOfType(root, "edf", true, false), QStringList{"a/rec.edf"});

    // A folder linked to itself ends too.
    QVERIFY(QFile::link(root + "/b", root + "/b/self"));
    QCOMPARE(FileUtilities::GetSubfolders(root + "/b", false, true), QStringList{"self/"});
    // The copy goes beside the source tree, since a target inside it would become part of what is
    // copied. QTemporaryDir does not own that neighbour, so the test removes it itself.
    FileUtilities::CopyFolderStructure(root, root + "_copy", true);
    QVERIFY(QFileInfo(root + "_copy/a/up").isDir());
    QDir(root + "_copy").removeRecursively();
}

void tst_FileUtilities::copyFolderStructure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.path() + "/src";
    const QString target = dir.path() + "/dst";
    QVERIFY(makeFile(source, "top.edf", "top"));
    QVERIFY(makeFile(source, "one/two/deep.txt", "deep"));
    QVERIFY(makeFile(source, "kept.txt", "new"));
    QVERIFY(QDir().mkpath(source + "/empty"));
    QVERIFY(makeFile(target, "kept.txt", "old"));

    // The source path repeated inside its own tree: only the leading part of
    // each path is mapped to the target.
    const QString nested = "n" + QDir(source).absolutePath() + "/f.txt";
    // For a source /t/src the file is /t/src/n/t/src/f.txt. Replacing every /t/src would spoil the
    // inner one too, and the file would miss its place under the target.
    QVERIFY(makeFile(source, nested, "nested"));

    // With false only the folders are made, the empty one included, and no file is copied.
    FileUtilities::CopyFolderStructure(source, target, false);
    QVERIFY(QFileInfo(target + "/one/two").isDir());
    QVERIFY(QFileInfo(target + "/empty").isDir());
    QVERIFY(!QFile::exists(target + "/top.edf"));

    // The second pass meets folders that already exist and must still add the files. Trailing
    // slashes on both paths make no difference.
    FileUtilities::CopyFolderStructure(source + "/", target + "/", true);
    QCOMPARE(readAll(target + "/top.edf"), QByteArray("top"));
    QCOMPARE(readAll(target + "/one/two/deep.txt"), QByteArray("deep"));
    // A file already in the target is not overwritten: the source holds "new", yet "old" stays.
    QCOMPARE(readAll(target + "/kept.txt"), QByteArray("old"));
    QCOMPARE(readAll(target + "/" + nested), QByteArray("nested"));

    // A relative source is taken from the working directory.
    CurrentDirRestorer restorer;
    QVERIFY(QDir::setCurrent(dir.path()));
    FileUtilities::CopyFolderStructure("src", "rel", true);
    QCOMPARE(readAll(dir.path() + "/rel/one/two/deep.txt"), QByteArray("deep"));
}

void tst_FileUtilities::clearFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + "/f";
    // Clearing a missing folder reports failure and must not create it on the way.
    QVERIFY(!FileUtilities::clearFolder(folder, false));
    QVERIFY(!QFileInfo::exists(folder));

    QVERIFY(makeFile(folder, "x/y.txt"));
    QVERIFY(FileUtilities::clearFolder(folder, false));
    QVERIFY(QFileInfo(folder).isDir());
    // QDir::Hidden is needed here, or a hidden leftover would pass as empty.
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    QVERIFY(makeFile(folder, "z.txt"));
    // With true the folder itself goes along with its content.
    QVERIFY(FileUtilities::clearFolder(folder, true));
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_FileUtilities::folderWriteProblem_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a folder that takes files") << "records" << false << "";
    // The check has a side effect: it creates the missing levels of the path and leaves them in
    // place.
    QTest::newRow("a missing folder is made") << "records/mice/group a" << false << "";
    QTest::newRow("a file in its place") << "plain.txt" << false << "Not a directory";
    // The obstacle is a parent of the folder asked for, and the reason is the same as for the file
    // itself.
    QTest::newRow("a file on the way") << "plain.txt/mice" << false << "Not a directory";
    QTest::newRow("a read-only folder") << "records" << true << "Permission denied";
    QTest::newRow("below a read-only folder") << "records/mice" << true << "Permission denied";
}

// The reason is the system's own, and the probe leaves nothing behind.
void tst_FileUtilities::folderWriteProblem()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFile(dir.path(), "plain.txt"));
    QVERIFY(QDir(dir.path()).mkdir("records"));
    const QString records = dir.filePath("records");
    // Reading and entering stay allowed, so what fails is making something inside.
    if (readOnly)
        QVERIFY(QFile::setPermissions(records, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = dir.filePath(folder);
    QString found;
    {
        // Root would get past the missing write permission and find no problem, so the call is
        // made under this object, and a failed switch stops the test.
        const kavtest::UnprivilegedUser user({dir.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        found = FileUtilities::folderWriteProblem(path);
    }
    QCOMPARE(found, problem);
    // Hidden entries count too, so a probe file with a leading dot would be noticed.
    if (problem.isEmpty())
        QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Write permission comes back so that whatever lies in records can be deleted with the
    // temporary folder.
    QFile::setPermissions(records, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_FileUtilities::removeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFile(dir.path(), "ro.txt"));
    const QString path = dir.path() + "/ro.txt";
    // The file itself is read-only while its folder is writable, and removeFile must still delete
    // it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));

    QVERIFY(FileUtilities::removeFile(path));
    QVERIFY(!QFile::exists(path));
    // Removing a file that is no longer there reports false.
    QVERIFY(!FileUtilities::removeFile(path));
}

// The file holds its old bytes or all of the new ones, never a part.
void tst_FileUtilities::replaceFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("data.txt");
    // Starts with text so that the check after the call proves success clears it.
    QString error = "stale";
    QVERIFY(FileUtilities::replaceFile(path, "first", &error));
    QCOMPARE(error, QString());
    QVERIFY(FileUtilities::replaceFile(path, "second"));
    QCOMPARE(readAll(path), QByteArray("second"));

    {
        // The system's reason, as for a full disk ("No space left on device").
        kavtest::FileSizeLimit limit(100);
        QVERIFY(limit.active());
        // 5000 bytes exceed the limit of 100, so writing breaks off partway: the moment at which a
        // file overwritten in place would lose its old content.
        QVERIFY(!FileUtilities::replaceFile(path, QByteArray(5000, 'x'), &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    QCOMPARE(readAll(path), QByteArray("second"));
    // A helper file from the failed attempt would show up as a second entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.txt"});

    // A missing parent folder is an error as well. The wording is left open here; there just has
    // to be some.
    QVERIFY(!FileUtilities::replaceFile(dir.filePath("no/folder.txt"), "x", &error));
    QVERIFY(!error.isEmpty());
}

void tst_FileUtilities::replaceFileGivesTheSystemsReason_data()
{
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("readOnlyFolder");
    // Renaming a new file over an old one needs write permission only on the folder, so here the
    // refusal has to come from the file's own permissions.
    QTest::newRow("a read-only file") << true << false;
    // Here the file could be written in place but no new file can be made beside it, and the call
    // must fail all the same.
    QTest::newRow("in a read-only folder") << false << true;
    QTest::newRow("a read-only file in a read-only folder") << true << true;
}

// Whatever stands in the way, the user reads the system's reason, and the
// file keeps its bytes.
void tst_FileUtilities::replaceFileGivesTheSystemsReason()
{
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("records");
    const QString path = folder + "/rec.edf.settings";
    QVERIFY(makeFile(dir.path(), "records/rec.edf.settings", "old"));
    // Owner, group and others all get read permission and nothing more, so writing is refused
    // whichever of the three the process counts as.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(path, readable));
    // The execute bits keep the folder passable. Without them even reaching the file would give
    // EACCES, and the test would pass for the wrong reason.
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                  | QFileDevice::ExeOther));
    QString error;
    // Starts as true, so the failure checked below can only come from the call.
    bool written = true;
    {
        const kavtest::UnprivilegedUser user({dir.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        written = FileUtilities::replaceFile(path, "new", &error);
    }
    // Done ahead of the checks because a failed one returns at once, and the temporary folder
    // could then not delete the file inside.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EACCES)));
    QCOMPARE(readAll(path), QByteArray("old"));
    // Temporary files often have hidden names, hence QDir::Hidden.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"rec.edf.settings"});
}

void tst_FileUtilities::replaceFileIfUnchanged_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // null: no file
    QTest::addColumn<QByteArray>("read");   // null: read as missing
    QTest::addColumn<bool>("written");
    QTest::newRow("as it was read") << QByteArray("old") << QByteArray("old") << true;
    QTest::newRow("saved again since it was read") << QByteArray("newer") << QByteArray("old") << false;
    QTest::newRow("missing, as it was read") << QByteArray() << QByteArray() << true;
    // Expecting a missing file is a condition of its own: if one has appeared meanwhile, it must
    // not be overwritten.
    QTest::newRow("made since it was read as missing") << QByteArray("newer") << QByteArray() << false;
    // A file deleted meanwhile counts as changed and is not made again.
    QTest::newRow("gone since it was read") << QByteArray() << QByteArray("old") << false;
}

// A read-modify-write from an older copy never replaces a save made since.
void tst_FileUtilities::replaceFileIfUnchanged()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, read);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("rec.edf.settings");
    if (!onDisk.isNull())
        QVERIFY(FileUtilities::replaceFile(path, onDisk));
    // Null in the table stands for a missing file, which readRegularFile reports as nullopt, apart
    // from a file with no bytes.
    QCOMPARE(FileUtilities::readRegularFile(path), onDisk.isNull() ? std::nullopt : std::optional(onDisk));
    const std::optional<QByteArray> expected = read.isNull() ? std::nullopt : std::optional(read);
    // Starts with the opposite of the expected value, so the call has to set it on success and on
    // refusal alike.
    bool changed = !written;
    QString error = "stale";
    QCOMPARE(FileUtilities::replaceFileIfUnchanged(path, expected, "merged", &changed, &error), written);
    QCOMPARE(changed, !written);
    // A conflict is not an error: the call returns false with an empty reason, and only changed
    // tells the caller to read again and merge anew.
    QCOMPARE(error, QString());
    // Three outcomes: the merged bytes when written, still no file when there was none, otherwise
    // the untouched bytes from the disk.
    QCOMPARE(FileUtilities::readRegularFile(path), written ? std::optional(QByteArray("merged"))
                                                   : onDisk.isNull() ? std::nullopt : std::optional(onDisk));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_FileUtilities)
#include "tst_FileUtilities.moc"
