// Every reading of a record's settings file as the program makes it: the
// open record's (RecordOpening), the overall table's and the RR export's
// (RecordAnalysisOpening) and the records tree's (its worker's, for a file
// long to read). A file received from others, however it was made, is
// refused with its reason told where the user sees it (a document type,
// whose entities nothing expands), or read as the XML reader reads it; and
// the program's close while a reading waits for its input (a busy disk, a
// stick) ends that reading at its next piece.
#include <QtTest>

#include "BackgroundWork.h"
#include "DamagedSettingsFiles.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "FileItem.h"
#include "HeldSettingsRead.h"
#include "RecordAnalysisOpening.h"
#include "RecordOpening.h"
#include "RecordSummary.h"
#include "RecordsTableWidget.h"
#include "Segment.h"
#include "SettingsSaves.h"
#include "SettingsTextScan.h"
#include "ShownText.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

enum class Reading { OpenRecord, OverallTable, Tree };

const char *readingName(Reading reading)
{
    switch (reading) {
    case Reading::OpenRecord:
        return "the open record";
    case Reading::OverallTable:
        return "the overall table and the RR export";
    case Reading::Tree:
        return "the records tree";
    }
    return "";
}

const Reading kReadings[] = {Reading::OpenRecord, Reading::OverallTable, Reading::Tree};

// A record's settings file as another program may write it.
QByteArray settingsFile(const QByteArray &prolog, const QByteArray &comment, const QByteArray &segments = "Rest:0")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog
           + "<Experiment>\n<PatientName>Rat 5</PatientName>\n<PatientComment>" + comment
           + "</PatientComment>\n<SegmentsData>" + segments + "</SegmentsData>\n</Experiment>\n";
}

// What a reading made of the file: the subject, the comment and the
// segments' names it shows.
struct Shown
{
    QString subject;
    QString comment;
    QStringList segments;
};

QStringList segmentNames(const QString &segmentsData)
{
    QStringList names;
    for (const Segment &segment : Segment::listFromText(segmentsData))
        names.append(segment.name);
    return names;
}

Shown shownOf(const Experiment &analysis)
{
    return {analysis.getPatientName(), analysis.getPatientComment(), segmentNames(analysis.getSegmentsData())};
}

} // namespace

class tst_RecordSettingsReadings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A flat record: nothing to detect in it.
        EDFWriter writer(record(), {QStringLiteral("ECG")}, 100, {}, {5000.0});
        QVERIFY(writer.isFileOpen());
        QVERIFY(writer.writeData({QList<float>(100 * 20, 0.0f)}));
        QVERIFY(writer.close());
    }
    void cleanup()
    {
        BackgroundWork::settleAbandoned();
        m_dir.reset();
    }

    // Refused by every reading, nothing of it shown and the reason told in
    // the notice about the file; or read as the XML reader reads it (the
    // beginning of the subject and the comment where a reading shows no
    // more).
    void refusedAndToldOrReadAsTheReaderReadsIt_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("segments");
        const QByteArray entity = "<!ENTITY e \"" + QByteArray(4000, 'x') + "\">";
        QTest::newRow("an internal entity referenced 200 000 times")
            << settingsFile("<!DOCTYPE Experiment [ " + entity + " ]>\n", QByteArray("&e;").repeated(200000)) << true
            << QString() << QStringList();
        QByteArray nested = "<!DOCTYPE Experiment [\n<!ENTITY a0 \"laugh\">\n";
        for (int level = 1; level <= 12; ++level)
            nested += "<!ENTITY a" + QByteArray::number(level) + " \""
                      + QByteArray("&a" + QByteArray::number(level - 1) + ";").repeated(10) + "\">\n";
        QTest::newRow("entities nested in entities")
            << settingsFile(nested + "]>\n", "&a12;") << true << QString() << QStringList();
        QTest::newRow("an external entity")
            << settingsFile("<!DOCTYPE Experiment [ <!ENTITY e SYSTEM \"file:///dev/zero\"> ]>\n", "&e;") << true
            << QString() << QStringList();
        QTest::newRow("a document type in a file over 8 MB")
            << settingsFile("<!DOCTYPE Experiment [ " + entity + " ]>\n",
                            kavtest::repeatedTo("notes &e; ", AbstractMetaDescriptor::kWholeReadingBytes + 1024))
            << true << QString() << QStringList();
        const QString notes =
            QString::fromUtf8(kavtest::repeatedTo("Пациент <в покое> & пульс ]] ровный\n", 3 * 1024 * 1024));
        QTest::newRow("a comment of megabytes in a section of character data")
            << settingsFile("", "<![CDATA[" + notes.toUtf8() + "]]>") << false << notes << QStringList{"Rest"};
        QTest::newRow("comments and instructions inside the records")
            << settingsFile("", "at <!-- pulse -->rest<?note?>\r<!-- -->\nthen a walk",
                            "Rest:0\r<!-- -->\nWalk]]<?pi?>>:3<?segments end?>")
            << false << QString("at rest\n\nthen a walk") << QStringList{"Rest", "Walk]]>"};
    }
    void refusedAndToldOrReadAsTheReaderReadsIt()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, refused);
        QFETCH(QString, comment);
        QFETCH(QStringList, segments);
        const QString settings = record() + QStringLiteral(".settings");
        for (const Reading reading : kReadings) {
            // Written anew for each: an open record that refused it has
            // set it aside and written its own, on the settings writer.
            SettingsSaves::settle(settings);
            QVERIFY(kavtest::writeFileContent(settings, xml));
            QSignalSpy unread(DamagedSettingsFiles::instance(), &DamagedSettingsFiles::unread);
            const Shown shown = read(reading);
            const QString where = readingName(reading);
            if (refused) {
                QVERIFY2(unread.size() == 1, qPrintable(where + QString(" %1").arg(unread.size())));
                QCOMPARE(unread.first(), (QList<QVariant>{settings, SettingsTextScan::documentTypeRefusal()}));
                QVERIFY2(shown.subject.isEmpty() && shown.comment.isEmpty(), qPrintable(where));
                continue;
            }
            QVERIFY2(unread.isEmpty(), qPrintable(where));
            QCOMPARE(shown.subject, QString("Rat 5"));
            // The overall table's cells hold a workbook cell's worth of it,
            // the tree's rows their beginning.
            const QString kept = reading == Reading::OpenRecord ? comment
                                 : reading == Reading::Tree
                                     ? ShownText::kept(comment)
                                     : SettingsTextScan::cutText(comment, RecordAnalysisOpening::kFreeTextCharacters);
            QCOMPARE(shown.comment, kept);
            QCOMPARE(shown.segments, segments);
        }
    }

    // The close while a reading waits for a piece of its input: the
    // reading, let go by its owner as the window's close lets it go, ends
    // at its next piece, and the program's end, which waits for it, comes.
    void aCloseEndsEveryReading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const QByteArray notes = kavtest::repeatedTo("notes as pasted, line after line\n", 4 * 1024 * 1024);
        QTest::newRow("a long comment") << settingsFile("", notes);
        QTest::newRow("a long comment in a section of character data")
            << settingsFile("", "<![CDATA[" + notes + "]]>");
        QTest::newRow("long records with comments inside")
            << settingsFile("", "short", kavtest::repeatedTo("Rest:0<!-- a segment -->\n", 4 * 1024 * 1024));
    }
    void aCloseEndsEveryReading()
    {
        QFETCH(QByteArray, xml);
        const QString settings = record() + QStringLiteral(".settings");
        QVERIFY(kavtest::writeFileContent(settings, xml));
        QVERIFY(!RecordSummary::quickToRead(record()));
        for (const Reading reading : kReadings) {
            // Its second piece: past the file's beginning, which a reading
            // may take apart from the rest.
            kavtest::HeldSettingsRead input(settings, 1);
            std::unique_ptr<QObject> owner = startReading(reading);
            QTRY_VERIFY_WITH_TIMEOUT(input.holding(), 60000);
            // The window's close lets it go, then its input comes.
            QSignalSpy gone(owner.get(), &QObject::destroyed);
            owner.reset();
            input.release();
            BackgroundWork::settleAbandoned();
            QVERIFY2(input.piecesAfterRelease() == 0, readingName(reading));
            QCOMPARE(gone.size(), 1);
        }
    }

private:
    QString record() const { return m_dir->filePath(QStringLiteral("R.edf")); }

    // The reading as the program starts it; its owner, which the window's
    // close destroys.
    std::unique_ptr<QObject> startReading(Reading reading)
    {
        switch (reading) {
        case Reading::OpenRecord: {
            auto opening = std::make_unique<RecordOpening>();
            opening->start(record());
            return opening;
        }
        case Reading::OverallTable:
            return std::make_unique<RecordAnalysisOpening>(record());
        case Reading::Tree: {
            auto table = std::make_unique<RecordsTableWidget>();
            table->setRecordsFolder(m_dir->path());
            return table;
        }
        }
        return nullptr;
    }

    // What the reading shows of the record's settings file, read to its end.
    Shown read(Reading reading)
    {
        Shown shown;
        switch (reading) {
        case Reading::OpenRecord: {
            RecordOpening opening;
            std::unique_ptr<Experiment> analysis;
            connect(&opening, &RecordOpening::opened, this,
                    [&analysis](Experiment *opened) { analysis.reset(opened); });
            opening.start(record());
            if (!QTest::qWaitFor([&analysis] { return analysis != nullptr; }, 60000))
                return shown;
            return shownOf(*analysis);
        }
        case Reading::OverallTable: {
            RecordAnalysisOpening opening(record());
            QSignalSpy finished(&opening, &RecordAnalysisOpening::finished);
            if (!QTest::qWaitFor([&finished] { return !finished.isEmpty(); }, 60000))
                return shown;
            const std::unique_ptr<Experiment> analysis = opening.takeAnalysis();
            return analysis ? shownOf(*analysis) : shown;
        }
        case Reading::Tree: {
            RecordsTableWidget table;
            table.setRecordsFolder(m_dir->path());
            if (!QTest::qWaitFor([&table] { return !table.summariesPending(); }, 60000))
                return shown;
            QTreeWidgetItem *row = table.findItemByPath(record());
            if (!row)
                return shown;
            shown = {row->text(1), row->text(2), {}};
            for (int i = 0; i < row->childCount(); ++i)
                shown.segments.append(row->child(i)->text(0));
            return shown;
        }
        }
        return shown;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(tst_RecordSettingsReadings)
#include "tst_RecordSettingsReadings.moc"
