// Settings and side files are opened only when they are regular files: a FIFO
// in their place would block the open until a writer comes.
#include <QtTest>

#include "FifoOpenWatch.h"
#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "RegularFile.h"

#include <sys/stat.h>

// Runs RegularFile::open against paths of different kinds, checks what its write modes do to a
// file's content, and checks the names FileUtilities::setAsideDamaged gives to repeated copies.
// The data rows say what to make at a path, how to open it and which refusal to expect, and one
// test body builds the path and compares the outcome with the row. The tests share one temporary
// folder, so each works under file names of its own.
class tst_RegularFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void writeModes();
    void damagedCopyNames();
};

void tst_RegularFile::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind"); // what the path is made as
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("refusedAs"); // empty: no console entry
    const int read = QIODevice::ReadOnly;
    const int append = QIODevice::WriteOnly | QIODevice::Append;
    QTest::newRow("regular, read") << "regular" << read << true << QString();
    QTest::newRow("link to regular, read") << "link to regular" << read << true << QString();
    QTest::newRow("missing, read") << "missing" << read << false << QString();
    QTest::newRow("FIFO, read") << "fifo" << read << false << "a FIFO";
    QTest::newRow("FIFO, text read") << "fifo" << int(read | QIODevice::Text) << false << "a FIFO";
    // A write-only open of a FIFO waits for a reader, as a read waits for a writer, so both
    // directions need a row.
    QTest::newRow("FIFO, append") << "fifo" << append << false << "a FIFO";
    QTest::newRow("link to FIFO, read") << "link to fifo" << read << false << "a FIFO";
    QTest::newRow("folder, read") << "folder" << read << false << "a folder";
    QTest::newRow("device, read") << "device" << read << false << "a device";
}

void tst_RegularFile::opensOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, opens);
    QFETCH(QString, refusedAs);
    // The row's tag becomes the file name, "FIFO, read" giving "FIFO,-read", so rows with
    // different tags never meet in the shared folder.
    const QString path = m_dir.filePath(QString(QTest::currentDataTag()).replace(' ', '-'));
    const QString target = path + "-target";
    if (kind == "regular" || kind == "link to regular") {
        QFile file(kind == "regular" ? path : target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    if (kind == "fifo" || kind == "link to fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(kind == "fifo" ? path : target).constData(), 0600), 0);
    if (kind.startsWith("link"))
        QVERIFY(QFile::link(target, path));
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    const QString name = kind == "device" ? QStringLiteral("/dev/null") : path;

    // Text left by an earlier row could otherwise satisfy, or break, the console checks below.
    GlobalConsole::ClearText();
    // Both names are given because in the link rows the FIFO stands at the target, not at the path
    // that is opened.
    kavtest::FifoOpenWatch watch({path, target});
    QFile file(name);
    QString error;
    QCOMPARE(RegularFile::open(file, QIODevice::OpenMode(mode), &error), opens);
    watch.stop();
    QVERIFY2(!watch.caught(), "the open waited for the other end of the FIFO");
    QCOMPARE(file.isOpen(), opens);
    QCOMPARE(file.fileName(), name);
    if (opens) {
        QCOMPARE(file.readAll(), QByteArray("content"));
        QVERIFY(error.isEmpty());
        return;
    }
    QVERIFY(!error.isEmpty());
    // A missing file is an ordinary failure: the caller gets an error text, but the console gets
    // no refusal.
    if (refusedAs.isEmpty()) {
        QVERIFY(!GlobalConsole::currentText().contains("Not opened"));
    } else {
        QVERIFY2(error.contains(refusedAs), qPrintable(error));
        // For a link the entry gives the link's own name with the kind of what it leads to.
        QVERIFY2(GlobalConsole::currentText().contains(" FILES Not opened: " + name + " is " + refusedAs),
                 qPrintable(GlobalConsole::currentText()));
        QCOMPARE(RegularFile::specialKind(name), refusedAs);
    }
}

// A mode that writes creates a missing file, appends or truncates as QFile
// does, and the file is then read and written like any other.
void tst_RegularFile::writeModes()
{
    const QString path = m_dir.filePath("side.csv");
    {
        // The block's end closes the file, so the next open meets the written content.
        QFile file(path);
        QVERIFY(RegularFile::open(file, QIODevice::WriteOnly | QIODevice::Append));
        file.write("1;2;3\r\n");
    }
    {
        QFile file(path);
        QVERIFY(RegularFile::open(file, QIODevice::WriteOnly | QIODevice::Append));
        file.write("4;5;6\r\n");
    }
    QFile read(path);
    QVERIFY(RegularFile::open(read, QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("1;2;3\r\n4;5;6\r\n"));
    read.close();
    {
        // Without Append the 14 bytes of the two lines are cut to nothing first, leaving just
        // "new".
        QFile file(path);
        QVERIFY(RegularFile::open(file, QIODevice::WriteOnly));
        file.write("new");
    }
    QVERIFY(RegularFile::open(read, QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), QByteArray("new"));
    // An empty kind means regular or absent alike, so it doesn't prove that the file exists.
    QVERIFY(RegularFile::specialKind(path).isEmpty());
    QVERIFY(RegularFile::specialKind(m_dir.filePath("absent")).isEmpty());
}

void tst_RegularFile::damagedCopyNames()
{
    const QString path = m_dir.filePath("Settings.xml");
    for (const QByteArray &content : {QByteArray("first"), QByteArray("second"), QByteArray("third")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Filled beforehand to show that success clears the caller's text.
        QString error = "stale";
        QVERIFY(!FileUtilities::setAsideDamaged(path, &error).isEmpty());
        QVERIFY(error.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }
    // A copy that can't be opened reads as empty and so fails the comparisons, as no round wrote
    // empty content.
    const auto content = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The first copy has no number and later ones count from 2, so no earlier copy is overwritten.
    QCOMPARE(content(path + ".damaged"), QByteArray("first"));
    QCOMPARE(content(path + ".2.damaged"), QByteArray("second"));
    QCOMPARE(content(path + ".3.damaged"), QByteArray("third"));
    QString error;
    QVERIFY(FileUtilities::setAsideDamaged(m_dir.filePath("absent.xml"), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(tst_RegularFile)
#include "tst_RegularFile.moc"
