#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "DamagedSettingsFiles.h"
#include "FreeTextsFixture.h"
#include "HeldSettingsRead.h"
#include "SettingsTextScan.h"
#include "TestSupport.h"

#include <QTemporaryDir>

namespace {

using Reading = FreeTextsFixture::Reading;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A file as a colleague's program may have made it: the records around a
// subject and a comment.
QByteArray fixtureFile(const QByteArray &prolog, const QByteArray &comment, const QByteArray &count = "20")
{
    return kDeclaration + prolog + "<FreeTextsFixture>\n<PatientName>Rat 5</PatientName>\n<PatientComment>" + comment
           + "</PatientComment>\n<Count>" + count + "</Count>\n</FreeTextsFixture>\n";
}

const Reading kReadings[] = {Reading::Whole, Reading::Apart, Reading::Bounded, Reading::Summary};

const char *readingName(Reading reading)
{
    switch (reading) {
    case Reading::Whole:
        return "whole";
    case Reading::Apart:
        return "apart";
    case Reading::Bounded:
        return "bounded";
    case Reading::Summary:
        return "summary";
    }
    return "";
}

// The characters a bounded reading keeps in these tests.
constexpr qsizetype kCut = 40;

} // namespace

// A settings file a user receives from others, however it was made, is read
// by every reading of it (the XML reader's, the open record's, the overall
// table's and the records tree's) in bounded time and memory: a document
// type is refused before anything expands its entities, a long text in a
// section of character data is read in pieces, markup inside a record reads
// as the XML reader reads it, and a stop ends any reading where it stands.
class tst_HostileSettingsFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Refused (nothing read, the reason given) or read as the XML reader
    // reads it, by every reading.
    void refusedOrReadAsTheReaderReadsIt_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Empty: read; otherwise the reason every reading refuses it for.
        QTest::addColumn<QString>("refusal");
        // Whether the reader calls it damaged, at a fault no reading leaves out.
        QTest::addColumn<bool>("damaged");
        const QString documentType = SettingsTextScan::documentTypeRefusal();
        const QByteArray entity(4000, 'x');
        QTest::newRow("an internal entity referenced 200 000 times")
            << fixtureFile("<!DOCTYPE FreeTextsFixture [ <!ENTITY e \"" + entity + "\"> ]>\n",
                           kavtest::repeatedTo("&e;", 3 * 200000))
            << documentType << true;
        QByteArray nested = "<!DOCTYPE FreeTextsFixture [\n<!ENTITY a0 \"laugh\">\n";
        for (int level = 1; level <= 12; ++level)
            nested += "<!ENTITY a" + QByteArray::number(level) + " \""
                      + kavtest::repeatedTo("&a" + QByteArray::number(level - 1) + ";", 10 * 5) + "\">\n";
        QTest::newRow("entities nested in entities") << fixtureFile(nested + "]>\n", "&a12;") << documentType << true;
        QTest::newRow("an external entity")
            << fixtureFile("<!DOCTYPE FreeTextsFixture [ <!ENTITY e SYSTEM \"file:///dev/zero\"> ]>\n", "&e;")
            << documentType << true;
        QTest::newRow("a parameter entity declaring another")
            << fixtureFile("<!DOCTYPE FreeTextsFixture [ <!ENTITY % p \"<!ENTITY e 'expanded'>\"> %p; ]>\n", "&e;")
            << documentType << true;
        QTest::newRow("a document type after comments and an instruction")
            << fixtureFile("<!-- from another program --><?app v?>\n<!DOCTYPE FreeTextsFixture>\n", "plain")
            << documentType << true;
        QTest::newRow("a document type over the whole reading's size")
            << fixtureFile("<!DOCTYPE FreeTextsFixture [ <!ENTITY e \"x\"> ]>\n",
                           kavtest::repeatedTo("notes &e; ", AbstractMetaDescriptor::kWholeReadingBytes + 1024))
            << documentType << true;
        QTest::newRow("a long comment in a section of character data")
            << fixtureFile("", "<![CDATA["
                                   + kavtest::repeatedTo("Пациент <в покое> & пульс ]] ровный\r\n",
                                                         AbstractMetaDescriptor::kWholeReadingBytes + 1024)
                                   + "]]>")
            << QString() << false;
        QTest::newRow("sections, line ends and references around each other")
            << fixtureFile("", "a\r<![CDATA[\nb\r]]>\n&amp;<![CDATA[]]><![CDATA[&lt;]]>") << QString() << false;
        QTest::newRow("a comment between line ends inside a record")
            << fixtureFile("", "c", "Rest:0\r<!-- -->\nWalk:3") << QString() << false;
        QTest::newRow("a comment inside a reference inside a record")
            << fixtureFile("", "c", "&<!--x-->amp;") << QString() << true;
        QTest::newRow("a declaration inside a record") << fixtureFile("", "c", "20<?xml x?>") << QString() << true;
        QTest::newRow("an instruction inside the end of a section")
            << fixtureFile("", "c", "]]<?pi?>>") << QString() << false;
        QTest::newRow("comments and instructions inside a map")
            << (kDeclaration
                + "<FreeTextsFixture><Labels><!-- a -->\r<a>1<?pi?>\n2</a><?pi x?><b>&#13;<!---->\n</b></Labels>"
                  "<Count>20</Count></FreeTextsFixture>")
            << QString() << false;
        QTest::newRow("a comment cut off inside a record")
            << (kDeclaration + "<FreeTextsFixture><Count>20</Count><Labels><a>1<!-- cut") << QString() << true;
    }
    void refusedOrReadAsTheReaderReadsIt()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, refusal);
        QFETCH(bool, damaged);
        const QString path = m_dir.filePath(QStringLiteral("received.settings"));
        writeFile(path, xml);
        for (const Reading reading : kReadings) {
            const VXSettings::FileContent content = FreeTextsFixture(path, reading, kCut).read();
            const QString why = content.readError.isEmpty() ? content.xml.error : content.readError;
            QVERIFY2(why.isEmpty() != damaged, qPrintable(QStringLiteral("%1: %2").arg(readingName(reading), why)));
            if (!refusal.isEmpty()) {
                QVERIFY2(content.xml.values.isEmpty(), readingName(reading));
                QCOMPARE(why, refusal);
                continue;
            }
            QVERIFY2(content.readError.isEmpty(), qPrintable(content.readError));
        }
        if (refusal.isEmpty())
            QCOMPARE(FreeTextsFixture::disagreement(path, kCut), QString());
    }

    // A refused file is told as damaged where it is read, and set aside
    // before a save over it; a lean reading tells it read nothing.
    void aRefusedFileIsDamagedAndSetAside()
    {
        const QString path = m_dir.filePath(QStringLiteral("typed.settings"));
        const QByteArray xml = fixtureFile("<!DOCTYPE FreeTextsFixture [ <!ENTITY e \"Ёлкин\"> ]>\n", "&e;");
        writeFile(path, xml);
        QSignalSpy unread(DamagedSettingsFiles::instance(), &DamagedSettingsFiles::unread);
        FreeTextsFixture open(path, Reading::Apart);
        QVERIFY(!open.reloadFrom(open.read()));
        QCOMPARE(unread.size(), 1);
        QCOMPARE(unread.first(), (QList<QVariant>{path, SettingsTextScan::documentTypeRefusal()}));
        QCOMPARE(open.getPatientName(), QString());
        QVERIFY2(open.errorString().contains(SettingsTextScan::documentTypeRefusal()), qPrintable(open.errorString()));
        open.setPatientComment(QStringLiteral("typed over it"));
        QVERIFY(open.save());
        QFile copy(path + QStringLiteral(".damaged"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), xml);
    }

    // A close while a reading waits for a piece of its input (a busy disk,
    // a stick) stops it wherever it stands: in the blocks of a long text, of
    // a section, of long records, in the whole file the XML reader takes or
    // in the reader's tokens after it. Once the piece comes, the reading
    // returns stopped, nothing read, and asks for no further piece.
    void aStopEndsEveryReadingAtOnce_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const qsizetype blocks = 3 * AbstractMetaDescriptor::kRecordsReadBlockBytes;
        QTest::newRow("a long comment")
            << fixtureFile("", kavtest::repeatedTo("notes as pasted, line after line\n", blocks));
        QTest::newRow("a long comment in a section")
            << fixtureFile("", "<![CDATA[" + kavtest::repeatedTo("notes <as> pasted & more\n", blocks) + "]]>");
        QTest::newRow("long records with comments inside")
            << fixtureFile("", "short", kavtest::repeatedTo("20<!-- a count --><?count again?>\n", blocks));
        QTest::newRow("markup only the reader understands")
            << (kDeclaration + "<FreeTextsFixture>"
                + kavtest::repeatedTo("<x:Note xmlns:x=\"urn:n\">a note</x:Note>\n", blocks)
                + "<Count>20</Count></FreeTextsFixture>");
    }
    void aStopEndsEveryReadingAtOnce()
    {
        QFETCH(QByteArray, xml);
        const QString path = m_dir.filePath(QStringLiteral("long.settings"));
        writeFile(path, xml);
        for (const Reading reading : kReadings) {
            // Unstopped, it reads the file in pieces.
            int pieces = 0;
            {
                kavtest::HeldSettingsRead counted(path);
                const VXSettings::FileContent whole = FreeTextsFixture(path, reading, kCut).read([] { return false; });
                QVERIFY2(!whole.stopped && whole.readError.isEmpty(), qPrintable(whole.readError));
                QVERIFY(!whole.xml.values.isEmpty());
                pieces = counted.pieces();
            }
            // The XML reader's reading of the whole file is one piece; the
            // others have one a block (and the whole file where they hand
            // it to the reader).
            QVERIFY2(pieces >= (reading == Reading::Whole ? 1 : 2), readingName(reading));
            // Stopped while it waits for its first piece, one halfway and
            // its last, after which only the XML reader's tokens or the
            // end of the file's scan are left.
            for (const int held : QSet<int>{0, pieces / 2, pieces - 1}) {
                kavtest::HeldSettingsRead input(path, held);
                VXSettings::FileContent content;
                QVERIFY(input.stopThere([&](const VXSettings::StopCheck &stopped) {
                    content = FreeTextsFixture(path, reading, kCut).read(stopped);
                }));
                const QString where =
                    QStringLiteral("%1, piece %2 of %3").arg(readingName(reading)).arg(held).arg(pieces);
                QVERIFY2(content.stopped, qPrintable(where));
                QVERIFY2(content.xml.values.isEmpty(), qPrintable(where));
                QVERIFY2(input.piecesAfterRelease() == 0, qPrintable(where));
            }
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_HostileSettingsFiles)
#include "tst_HostileSettingsFiles.moc"
