/*
 * Checks how file names that are not valid UTF-8 are written out as text, told apart from ordinary
 * names and found in a folder. A table of byte strings covers the first two without touching the
 * disk. The folder search runs on real files, made and removed through POSIX calls because a
 * QString path cannot carry such bytes.
 */
#include <QtTest>

#include "UndecodableFileNames.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool createByBytes(const QString &folder, const QByteArray &name)
{
    // Only the folder is encoded; the name is appended as raw bytes. O_EXCL makes a name that
    // already exists a failure.
    const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

class tst_UndecodableFileNames : public QObject
{
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
    void inFolder();
};

void tst_UndecodableFileNames::shown_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decodable");
    QTest::newRow("ASCII") << QByteArray("rec.edf") << QString("rec.edf") << true;
    QTest::newRow("Cyrillic") << QString("запись.edf").toUtf8() << QString("запись.edf") << true;
    QTest::newRow("four-byte sequence") << QByteArray("\xF0\x9F\x98\x80.edf") << QString::fromUtf8("\xF0\x9F\x98\x80.edf")
                                        << true;
    QTest::newRow("bytes of no sequence") << QByteArray("\xFF\xFE.edf") << QString("\\xFF\\xFE.edf") << false;
    QTest::newRow("Latin-1 between text") << QByteArray("caf\xE9-1.edf") << QString("caf\\xE9-1.edf") << false;
    // C0 AF is a two-byte spelling of '/' (0x2F) that UTF-8 forbids, so it must not turn into a
    // slash.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF.edf") << QString("a\\xC0\\xAF.edf") << false;
    // ED A0 80 would decode to U+D800, half of a surrogate pair.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80.edf") << QString("\\xED\\xA0\\x80.edf") << false;
    QTest::newRow("cut sequence at the end") << QByteArray("rec\xE2\x82") << QString("rec\\xE2\\x82") << false;
}

// Valid text stays as it is, every byte of an invalid sequence shows as
// \xNN, and only names that survive Qt's decoding count as decodable.
void tst_UndecodableFileNames::shown()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, text);
    QFETCH(bool, decodable);
    QCOMPARE(UndecodableFileNames::shown(name), text);
    QCOMPARE(UndecodableFileNames::decodable(name), decodable);
}

void tst_UndecodableFileNames::inFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the first and fourth names qualify: two are valid UTF-8, and the one in .txt fails the
    // suffix.
    const QList<QByteArray> names{QByteArray("\xFF\xFE.edf"), QByteArray("ok.edf"), QByteArray("\xFFnotes.txt"),
                                  QByteArray("a\xE9.edf"), QString("запись.edf").toUtf8()};
    for (const QByteArray &name : names)
        QVERIFY2(createByBytes(dir.path(), name), name.toHex().constData());
    const QStringList found = UndecodableFileNames::inFolder(dir.path(), ".edf");
    // Removed by their bytes: QTemporaryDir cannot name them either.
    for (const QByteArray &name : names)
        ::unlink((QFile::encodeName(dir.path()) + '/' + name).constData());
    // The order fits the raw bytes, 0x61 before 0xFF; by code unit the shown backslash (0x5C)
    // would precede 'a'.
    QCOMPARE(found, (QStringList{"a\\xE9.edf", "\\xFF\\xFE.edf"}));
    QCOMPARE(UndecodableFileNames::inFolder(dir.path() + "/missing", ".edf"), QStringList());
}

QTEST_GUILESS_MAIN(tst_UndecodableFileNames)
#include "tst_UndecodableFileNames.moc"
