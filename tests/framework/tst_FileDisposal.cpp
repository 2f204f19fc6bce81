#include <QtTest>

#include "FileDisposal.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

class tst_FileDisposal : public QObject
{
    Q_OBJECT
private slots:
    void theNameGoesAtOnceTheDataAfter_data();
    void theNameGoesAtOnceTheDataAfter();
    void aFileMadeUnderTheNameMeanwhileStays();
};

void tst_FileDisposal::theNameGoesAtOnceTheDataAfter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a regular file") << "file" << true;
    // The link goes, what it leads to stays.
    QTest::newRow("a link to a file") << "link" << true;
    // Never opened: a FIFO would block the opening until a writer came.
    QTest::newRow("a FIFO") << "fifo" << true;
    QTest::newRow("nothing there") << "missing" << false;
}

void tst_FileDisposal::theNameGoesAtOnceTheDataAfter()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("copy.edf");
    const QString target = dir.filePath("record.edf");
    QVERIFY(kavtest::writeFileContent(target, QByteArray(1 << 20, 'x')));
    if (kind == "file")
        QVERIFY(QFile::rename(target, path));
    else if (kind == "link")
        QVERIFY(QFile::link(target, path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    QString why;
    QCOMPARE(FileDisposal::remove(path, &why), removed);
    QCOMPARE(why.isEmpty(), removed);
    QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
    QCOMPARE(QFileInfo::exists(target), kind != "file");
    FileDisposal::settle();
    // Nothing of the process holds the removed file any more.
    QCOMPARE(kavtest::descriptorsOn(path), 0);
}

// A late removal of the old file never reaches a new one under its name.
void tst_FileDisposal::aFileMadeUnderTheNameMeanwhileStays()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("copy.edf");
    for (int round = 0; round < 3; ++round) {
        QVERIFY(kavtest::writeFileContent(path, QByteArray(4 << 20, char('a' + round))));
        QVERIFY(FileDisposal::remove(path));
    }
    QVERIFY(kavtest::writeFileContent(path, "new"));
    FileDisposal::settle();
    QCOMPARE(kavtest::fileContent(path), QByteArray("new"));
    QCOMPARE(kavtest::descriptorsOn(path), 0);
}

QTEST_GUILESS_MAIN(tst_FileDisposal)
#include "tst_FileDisposal.moc"
