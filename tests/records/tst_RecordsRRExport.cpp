/*
 * Runs the RR-interval export against small synthetic records in a temporary folder and checks
 * what comes out of it. A test sets the scripted file dialog's answer, starts the export with a
 * context and a list of segments, waits for the job to vanish, then reads back the file, the
 * message boxes shown and the file URLs that were opened. The record X.edf is written once and
 * shared by the tests, as are the settings object, whose format and naming mode are put back
 * before each test, and the folder, so a file one test leaves there is visible to the next. CSV
 * checks use plain line and cell splitting where the texts are simple, and a real CSV reader where
 * cells hold separators or line ends.
 */
#include <QtTest>

#include "CsvReadBack.h"
#include "DravisoneSettings.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "ExportJob.h"
#include "KavrolinthCommon.h"
#include "RecordExportNames.h"
#include "RecordsRRExport.h"
#include "RecordsTableWidget.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "UrlCatcher.h"
#include "support/AnalysedRecord.h"
#include "support/RecordsFixture.h"
#include "support/XlsxCells.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

using Item = RecordsRRExport::Item;

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// compares contents before and after has to make sure first that there was something to read.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The indicator's title comes from the program itself, so the lookups below match whatever text
// the export writes for it. The Experiment has no record behind it and serves just to answer this
// one question.
QString heartRateName()
{
    Experiment any(QString(), false);
    return any.calcTypeText(Experiment::CalcType::HeartRate, false);
}

// The CSV block of one segment, from its title line to the blank line after it.
QStringList blockOf(const QString &text, const QString &title)
{
    // Quotes are not understood here: a quoted cell holding a line end would be cut in two. The
    // title has to be a whole line, so "T О1" does not find "T О10". The letter before the number
    // in these titles is the Cyrillic О, not a Latin O.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const qsizetype first = lines.indexOf(title);
    // An absent title gives an empty list. Callers then read with value(), which returns an empty
    // string past the end, so the comparison fails instead of the index going out of range.
    if (first < 0)
        return {};
    QStringList block;
    for (qsizetype i = first; i < lines.size() && !lines.at(i).isEmpty(); ++i)
        block.append(lines.at(i));
    return block;
}

// Column `column` (0-based) of the row whose column `keyColumn` is key.
QString csvValue(const QStringList &block, int keyColumn, const QString &key, int column)
{
    for (const QString &line : block) {
        const QStringList cells = line.split(QLatin1Char(';'));
        if (cells.value(keyColumn) == key)
            return cells.value(column);
    }
    return QStringLiteral("<none>");
}

// The value beside the cell of column `keyColumn` that holds key.
QString xlsxValue(const recordstest::XlsxCells &book, const QString &sheet, QChar keyColumn, const QString &key)
{
    const QMap<QString, QString> cells = book.cells.value(sheet);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        // Cell names are taken as one column letter followed by the row: for "D34" the row is "34"
        // and the neighbour looked up is "E34". The map is ordered by text, so with a repeated key
        // the match is the first by cell name, "A10" before "A2".
        if (it.key().startsWith(keyColumn) && it.value() == key) {
            const QString row = it.key().mid(1);
            return cells.value(QChar(keyColumn.unicode() + 1) + row, QStringLiteral("<empty>"));
        }
    }
    return QStringLiteral("<none>");
}

// Runs an export to its end: its records are read and its file written on
// workers. True at once for one that never started.
bool exported(ExportJob *started)
{
    // The pointer turns null when the job object is destroyed, and that is the sign of completion
    // used here. A null job, as after a cancelled dialog, satisfies the condition at once.
    // Otherwise the wait keeps the event loop running for up to 60 seconds, which the workers'
    // results and the tests' timers depend on.
    const QPointer<ExportJob> job(started);
    return QTest::qWaitFor([&] { return !job; }, 60000);
}

QString bandLine(const SpectrumBand &band)
{
    // For a band named VLF this builds "[VLFmin];low;Hz;[VLFmax];high;Hz;", with each limit at up
    // to six significant digits. The closing separator is part of the line, because the band's
    // description follows it directly.
    const QString hz = QStringLiteral("Hz");
    return QStringLiteral("[%1min];%2;%3;[%1max];%4;%3;").arg(band.name, QString::number(band.range.x(), 'g', 6), hz,
                                                           QString::number(band.range.y(), 'g', 6));
}

} // namespace

// The RR-interval export of ticked segments: the file it writes read back
// byte by byte (CSV) and cell by cell (XLSX, straight from the workbook's
// parts), the order of the segments, the names it proposes, its refusal to
// write over a record, and the warnings for records that are gone.
class tst_RecordsRRExport : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test. The unit is a global of the program, so it is fixed to
    // milliseconds here; the intervals and histogram keys expected below are written in that unit.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::MS;
        // Twenty intervals of 1000 ms, then twenty of 500 ms: segment A sees
        // all forty (mean 750 ms, 80 per minute), B from the 21st only the
        // short ones (120 per minute).
        QList<double> peaks{0};
        // Forty intervals need forty-one peaks: the list runs 0, 1000, ... 20000, then 20500, ...
        // 30000. The last peak closes the fortieth interval and opens none, which is why no row
        // with the time stamp 30000 is expected later.
        for (int i = 0; i < 40; ++i)
            peaks.append(peaks.last() + (i < 20 ? 1000 : 500));
        kavtest::AnalysedRecord record{peaks, {{"A", 0}, {"B", 20}}, KavrolinthCommon::Human, "Ann", "rest"};
        record.seconds = 40;
        // The lead of 40 seconds is longer than the 30 seconds the peaks span, so every peak lies
        // inside the record.
        QVERIFY(kavtest::writeAnalysedRecord(recordPath(), record));
        m_hr = heartRateName();
        QVERIFY(!m_hr.isEmpty());
    }

    // Runs before each test and each data row. A successful export stores the format of the file
    // it wrote, so without this reset the outcome of a test would depend on the one before it. The
    // file-name mode is what makes the titles start with "X".
    void init()
    {
        m_settings.setExportRRFormat(QStringLiteral("XLSX"));
        m_settings.setExportFormatListName(KavrolinthCommon::ExportList_Filename);
    }

    void twoSegmentsAsCsv()
    {
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        // The upper-case suffix is deliberate input: the stored format is XLSX at this point, so
        // the CSV result further down shows that the chosen name decides the format and that its
        // case does not matter.
        const QString target = m_dir.filePath(QStringLiteral("out/two.CSV"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("out"))));
        dialogs.fileAnswer = target;

        // Given B before A: the file keeps the record's row order.
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 1, "B"}, {recordPath(), 0, "A"}},
                                           context())));

        // An export without trouble shows no message, remembers the format and asks for the
        // finished file to be opened exactly once. The catcher takes that request in place of the
        // desktop.
        QCOMPARE(boxes.shown().size(), 0);
        QCOMPARE(m_settings.getExportRRFormat(), QStringLiteral("CSV"));
        QCOMPARE(urls.urls, QList<QUrl>{QUrl::fromLocalFile(target)});
        const QByteArray bytes = readAll(target);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "Overall\r\n"));
        // The three bytes skipped are the UTF-8 byte order mark just checked; left in, it would
        // stick to the first title and blockOf would not find "Overall".
        const QString text = QString::fromUtf8(bytes.mid(3));

        // The overall table, then the definitions without indicator lines
        // (no analysis open), then the segments.
        const QStringList overall = blockOf(text, QStringLiteral("Overall"));
        QVERIFY(overall.size() >= 3);
        QVERIFY(overall.at(2).startsWith(QStringLiteral("X : A;")) || overall.at(1).startsWith(QStringLiteral("X : A;")));
        QString definitions = QStringLiteral("\r\n\r\n");
        for (const SpectrumBand &band : KavrolinthCommon::instance()->bands(KavrolinthCommon::Human))
            definitions += bandLine(band) + RRExportDescription(band) + QStringLiteral("\r\n");
        // The expected text runs from the blank line before the first band straight into the first
        // segment's title. An indicator line between the bands and the segment would break this
        // single match, so it also proves that none was written.
        definitions += QStringLiteral("\r\n\r\n\r\nX О1\r\n");
        QVERIFY2(text.contains(definitions), qPrintable(text.left(2000)));

        const QStringList a = blockOf(text, QStringLiteral("X О1"));
        const QStringList b = blockOf(text, QStringLiteral("X О2"));
        QVERIFY(text.indexOf(QStringLiteral("X О1\r\n")) < text.indexOf(QStringLiteral("X О2\r\n")));
        for (const QStringList &block : {a, b}) {
            // The titles fix the column numbers used below: indicator names stand in column 3 with
            // values in 4, histogram classes in column 7 with counts in 8. Twelve separators make
            // thirteen cells.
            QCOMPARE(block.value(1), QStringLiteral("RR_TS;RR_raw;;params;;;;Deviation;;;Spectrum;;"));
            // Every accepted interval with its running time stamp, 13 cells a row.
            QVERIFY(block.value(2).startsWith(QStringLiteral("0;1000;")));
            QVERIFY(block.value(22).startsWith(QStringLiteral("20000;500;")));
            QVERIFY(block.value(41).startsWith(QStringLiteral("29500;500;")));
            QVERIFY(!block.value(42).startsWith(QStringLiteral("30000;")));
            // The title line is skipped because it is a single cell without separators.
            for (const QString &line : block.mid(1))
                QCOMPARE(line.count(QLatin1Char(';')), 12);
        }
        QCOMPARE(csvValue(a, 3, m_hr, 4), QStringLiteral("80.00"));
        QCOMPARE(csvValue(b, 3, m_hr, 4), QStringLiteral("120.00"));
        // The histogram of each window in the display unit: B saw no 1000.
        QCOMPARE(csvValue(a, 7, QStringLiteral("1000"), 8), QStringLiteral("20"));
        QCOMPARE(csvValue(b, 7, QStringLiteral("1000"), 8), QStringLiteral("<none>"));
        // The last segment is closed by a blank line like the others, and nothing follows it.
        QVERIFY(text.endsWith(b.last() + QStringLiteral("\r\n\r\n")));
    }

    void twoSegmentsAsXlsx()
    {
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        // Stored as CSV so that the change to XLSX after the export can be seen; with the value
        // set by init() the check would pass even if nothing were stored.
        m_settings.setExportRRFormat(QStringLiteral("CSV"));
        const QString target = m_dir.filePath(QStringLiteral("two.xlsx"));
        dialogs.fileAnswer = target;

        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 1, "B"}, {recordPath(), 0, "A"}},
                                           context())));

        QCOMPARE(boxes.shown().size(), 0);
        QCOMPARE(m_settings.getExportRRFormat(), QStringLiteral("XLSX"));
        QCOMPARE(urls.urls, QList<QUrl>{QUrl::fromLocalFile(target)});
        recordstest::XlsxCells book;
        QString error;
        QVERIFY2(recordstest::readXlsxCells(target, &book, &error), qPrintable(error));
        // No analysis open: no definitions sheet.
        QCOMPARE(book.sheets, (QStringList{"Overall", "X| О1", "X| О2"}));
        QCOMPARE(book.activeSheet, 0);

        const SpectrumBand vlf = KavrolinthCommon::instance()->bands(KavrolinthCommon::Human).first();
        // Cells are read back as text, so limits are compared as numbers and do not depend on how
        // the workbook spells them.
        QCOMPARE(xlsxValue(book, "Overall", 'A', "[VLFmin]").toDouble(), double(vlf.range.x()));
        QCOMPARE(xlsxValue(book, "Overall", 'A', "[VLFmax]").toDouble(), double(vlf.range.y()));
        QVERIFY(xlsxValue(book, "Overall", 'A', "X : B") != QStringLiteral("<none>"));

        // A sheet has no title line, so its headings are in row 1 and interval i is in row 2 + i:
        // interval 20 is in row 22 and interval 39 in row 41. Row 42 must be empty in column A, as
        // the last peak starts no interval.
        for (const char *sheet : {"X| О1", "X| О2"}) {
            QCOMPARE(book.at(sheet, "A1"), QStringLiteral("RR_TS"));
            QCOMPARE(book.at(sheet, "B2"), QStringLiteral("1000"));
            QCOMPARE(book.at(sheet, "A22"), QStringLiteral("20000"));
            QCOMPARE(book.at(sheet, "B22"), QStringLiteral("500"));
            QCOMPARE(book.at(sheet, "A41"), QStringLiteral("29500"));
            QVERIFY(book.at(sheet, "A42").isEmpty());
            // The band limits beside each segment, from D34 on.
            QCOMPARE(book.at(sheet, "D34"), QStringLiteral("[VLFmin]"));
            QCOMPARE(book.at(sheet, "E34").toDouble(), double(vlf.range.x()));
            QCOMPARE(book.at(sheet, "D35"), QStringLiteral("[VLFmax]"));
        }
        QCOMPARE(xlsxValue(book, "X| О1", 'D', m_hr).toDouble(), 80.0);
        QCOMPARE(xlsxValue(book, "X| О2", 'D', m_hr).toDouble(), 120.0);
        // The subject's name is part of each segment's own sheet too, under the translated label
        // and in the same pair of columns as the indicators.
        QCOMPARE(xlsxValue(book, "X| О2", 'D', QCoreApplication::translate("Generic", "PatientName")),
                 QStringLiteral("Ann"));
    }

    // One segment of the open record: its definitions name the indicators,
    // and the page's analysis stays at the segment it shows.
    void openRecordWithDefinitions()
    {
        // Plays the part of the record open on the page. It is analysed at segment 0 while segment
        // 1 is exported, so an export that borrowed this object for its calculation would leave a
        // different segment or result list behind.
        Experiment open(recordPath(), false);
        open.reload();
        open.currentSegment = 0;
        open.recalculate(KavrolinthCommon::MS);
        const int firstWindowRows = int(open.calcResults.size());
        QVERIFY(firstWindowRows > 5);

        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        RecordsRRExport::Context withOpen = context();
        // The context holds a plain pointer, so the analysis has to outlive the job; waiting in
        // exported() before leaving the function takes care of that.
        withOpen.openAnalysis = &open;

        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("one.csv"));
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 1, "B"}}, withOpen)));
        const QString text = QString::fromUtf8(readAll(dialogs.fileAnswer).mid(3));
        // With a single segment there is no overall table, and the segment comes first with the
        // definitions after it, the reverse of the order for several segments.
        QVERIFY(text.startsWith(QStringLiteral("X О2\r\n")));
        QVERIFY(!text.contains(QStringLiteral("Overall")));
        QCOMPARE(csvValue(blockOf(text, "X О2"), 3, m_hr, 4), QStringLiteral("120.00"));
        const CalcResult first = open.calcResults.first();
        // Here an indicator's name and description follow the three line ends, the place where the
        // export without an open analysis went straight on to the segment title.
        QVERIFY(text.contains(QStringLiteral("\r\n\r\n\r\n") + first.name + QLatin1Char(';') + first.description
                              + QStringLiteral("\r\n")));
        QVERIFY(text.endsWith(QStringLiteral("\r\n\r\n")));
        QCOMPARE(open.currentSegment, 0);
        QCOMPARE(int(open.calcResults.size()), firstWindowRows);

        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("one.xlsx"));
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 1, "B"}}, withOpen)));
        recordstest::XlsxCells book;
        QString error;
        QVERIFY2(recordstest::readXlsxCells(dialogs.fileAnswer, &book, &error), qPrintable(error));
        QCOMPARE(book.sheets, (QStringList{"X| О2", "Definitions"}));
        QCOMPARE(book.activeSheet, 0);
        QCOMPARE(book.at("Definitions", "A1"), first.name);
        QCOMPARE(book.at("Definitions", "B1"), first.description);
        // In the workbook a band takes one row, with both limit names joined in column A and the
        // description in B, while the CSV gives the limits as values in its line.
        QCOMPARE(xlsxValue(book, "Definitions", 'A', "[VLFmin], [VLFmax]"), RRExportDescription(
                     KavrolinthCommon::instance()->bands(KavrolinthCommon::Human).first()));
        QCOMPARE(boxes.shown().size(), 0);
        // The catcher lives through both exports, so one opened file for each makes two.
        QCOMPARE(urls.urls.size(), 2);
    }

    // Rows of a record with ten segments, taken from the tree: each exports
    // its own segment, in the order of the segment index.
    void treeRowsOfManySegments()
    {
        const QString folder = m_dir.filePath(QStringLiteral("tree"));
        QList<double> peaks{0};
        // Each group of twenty intervals is 10 ms longer than the one before: 600 ms for i = 0 to
        // 19, up to 690 ms for i = 180 to 199. Together they last 20 * 6450 ms = 129 seconds,
        // which fits the 140 seconds given to the record.
        for (int i = 0; i < 200; ++i)
            peaks.append(peaks.last() + 600 + 10 * (i / 20));
        QList<Segment> segments;
        // Segment Sn starts at interval (n - 1) * 20, so S2 starts at 20 and S10 at 180. Their
        // zero-based indexes are 1 and 9.
        for (int i = 1; i <= 10; ++i)
            segments.append({QStringLiteral("S%1").arg(i), (i - 1) * 20});
        kavtest::AnalysedRecord record{peaks, segments, KavrolinthCommon::Human, "", ""};
        record.seconds = 140;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(kavtest::writeAnalysedRecord(folder + QStringLiteral("/T.edf"), record));

        RecordsTableWidget table(nullptr);
        QVERIFY(recordstest::showExpanded(table, folder));
        QList<BaseItem *> rows;
        for (QTreeWidgetItemIterator it(table.findChild<QTreeWidget *>()); *it; ++it) {
            // S2 and S10 are picked because sorting by text would put S10 first; an order taken
            // from the names instead of the index shows up with this pair.
            if ((*it)->text(0) == QLatin1String("S10") || (*it)->text(0) == QLatin1String("S2"))
                rows.append(static_cast<BaseItem *>(*it));
        }
        QCOMPARE(rows.size(), 2);
        QList<Item> items = RecordsRRExport::itemsOf(rows);
        for (const Item &item : items)
            QCOMPARE(QFileInfo(item.recordPath).fileName(), QStringLiteral("T.edf"));
        // Sorted here because the order of the rows in the tree, and so of the items, is not what
        // this check is about.
        std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.index < b.index; });
        QCOMPARE(items.first().index, 1);
        QCOMPARE(items.last().index, 9);
        BaseItem *s2 = rows.first()->text(0) == QLatin1String("S2") ? rows.first() : rows.last();
        BaseItem *s10 = s2 == rows.first() ? rows.last() : rows.first();
        // Checked in both directions, since a comparison that said true for both would not be a
        // usable sort order.
        QVERIFY(RecordsRRExport::itemOrderLess(s2, s10));
        QVERIFY(!RecordsRRExport::itemOrderLess(s10, s2));

        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("tree.csv"));
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(rows, context())));
        const QString text = QString::fromUtf8(readAll(dialogs.fileAnswer).mid(3));
        // S10 starts at the 181st interval (all 690 ms): 60000 / 690.
        QCOMPARE(csvValue(blockOf(text, "T О10"), 3, m_hr, 4), QString::number(60000.0 / 690, 'f', 2));
        QCOMPARE(csvValue(blockOf(text, "T О2"), 3, m_hr, 4).isEmpty(), false);
        QVERIFY(text.indexOf(QStringLiteral("T О10\r\n")) >= 0);
        QVERIFY(text.indexOf(QStringLiteral("T О2\r\n")) < text.indexOf(QStringLiteral("T О10\r\n")));
    }

    // Subjects and comments holding the separator, quotes and line ends,
    // and indicators the page shows as "-" (IC of a record too short for a
    // VLF, the spread of a single interval): a spreadsheet's reader finds
    // every segment in one row under the right titles, the texts whole, and
    // "-" where the page shows "-", in the overall table and each segment's
    // table; the statistics leave those out.
    void freeTextsAndUndefinedValuesKeepTheirCells()
    {
        // The separator is also in the file name, so the record's label and the segment title need
        // quoting as well as the free texts.
        const QString shortRecord = m_dir.filePath(QStringLiteral("Q;1.edf"));
        const QString oneInterval = m_dir.filePath(QStringLiteral("W.edf"));
        const QString subjects[] = {QStringLiteral("Rat;5"), QStringLiteral("Bo \"the\" rat")};
        const QString comments[] = {QStringLiteral("first line\nsecond \"quoted\" line; end"),
                                    QStringLiteral("rest\r\n\r\nthen a walk")};
        kavtest::AnalysedRecord eleven{kavtest::peaksOf(13, {800, 820, 860, 900, 880, 840}), {{"Segment 1", 0}}, KavrolinthCommon::Human,
                                       subjects[0], comments[0]};
        eleven.seconds = 12;
        // Two peaks make one interval of 800 ms, from which a mean can be taken but no spread.
        kavtest::AnalysedRecord single{{1000, 1800}, {{"Segment 1", 0}}, KavrolinthCommon::Human, subjects[1],
                                       comments[1]};
        single.seconds = 3;
        QVERIFY(kavtest::writeAnalysedRecord(shortRecord, eleven));
        QVERIFY(kavtest::writeAnalysedRecord(oneInterval, single));

        // What the page's indicator table shows of each record.
        QList<QList<CalcResult>> shown;
        // The expected values come from a separate analysis of each record, in the same unit as
        // the export, so the file is compared with what the program calculates and not with
        // numbers fixed here.
        for (const QString &path : {shortRecord, oneInterval}) {
            Experiment analysis(path, false);
            analysis.reload();
            analysis.recalculate(KavrolinthCommon::MS);
            shown.append(analysis.calcResults);
        }
        const QString ic = shown.at(0).last().name;
        // This and the check below secure the premise: the last indicator of the first record and
        // the third of the second are undefined. If the order of the indicators changed, or the
        // records gave values there, the test would stop here instead of passing without testing
        // "-".
        QCOMPARE(shown.at(0).last().valueText(2), QStringLiteral("-")); // VLF 0
        const QString sdnn = shown.at(1).at(2).name;
        QCOMPARE(shown.at(1).at(2).valueText(2), QStringLiteral("-")); // one interval
        // Whether a value is undefined is taken from the page's text, but the number is formatted
        // again with two decimals, the form in which a segment's table holds it.
        const auto asShown = [](const CalcResult &result) {
            return result.valueText(2) == QLatin1String("-") ? QStringLiteral("-")
                                                              : QString::number(result.value, 'f', 2);
        };

        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        // Given with W first; the rows expected below have Q;1 first, so the file does not follow
        // the order of the request.
        const QList<Item> items{{oneInterval, 0, "Segment 1"}, {shortRecord, 0, "Segment 1"}};
        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("texts.csv"));
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(items, context())));
        QCOMPARE(boxes.shown().size(), 0);

        QList<QStringList> records;
        QString error;
        // blockOf will not do for this file: a comment contains an empty line and a semicolon,
        // which plain splitting would take for the end of a block and of a cell.
        QVERIFY2(csvtest::readBack(dialogs.fileAnswer, &records, &error), qPrintable(error));
        QCOMPARE(records.value(0), QStringList{"Overall"});
        const QStringList titles = records.value(1);
        const qsizetype columns = titles.size();
        QCOMPARE(titles.mid(columns - 2), (QStringList{QCoreApplication::translate("Generic", "PatientName"),
                                                       QCoreApplication::translate("Generic", "PatientComment")}));
        // Rows of the records in the table's order, a blank one, M, D, σ.
        const QString labels[] = {QStringLiteral("Q;1"), QStringLiteral("W")};
        for (int r = 0; r < 2; ++r) {
            const QStringList row = records.value(2 + r);
            QCOMPARE(row.size(), columns);
            QCOMPARE(row.first(), labels[r]);
            QCOMPARE(row.at(columns - 2), subjects[r]);
            QCOMPARE(row.at(columns - 1), comments[r]);
            // The overall table's numbers go out as numbers (800.00 as 800).
            for (const CalcResult &result : shown.at(r)) {
                // Columns are found by the indicator's name in the title row, so the check does
                // not depend on where the overall table puts them.
                const QString cell = row.at(titles.indexOf(result.name));
                if (asShown(result) == QLatin1String("-"))
                    QCOMPARE(cell, QStringLiteral("-"));
                else
                    QCOMPARE(cell.toDouble(), asShown(result).toDouble());
            }
        }
        // The blank row has its full number of cells too, so a reader gets a table of constant
        // width from the titles to the last statistic.
        for (int r = 4; r < 8; ++r)
            QCOMPARE(records.value(r).size(), columns);
        QCOMPARE(records.value(5).first(), QStringLiteral("M"));
        // Each statistic over the one record with a value: its value, and no spread.
        for (const QString &name : {ic, sdnn}) {
            const qsizetype column = titles.indexOf(name);
            // Takes the value from whichever of the two rows is not "-". The mean over that single
            // value must be the value itself; had the undefined one been counted as zero, the mean
            // would be half of it.
            const QString defined = records.value(2).at(column) == QLatin1String("-") ? records.value(3).at(column)
                                                                                      : records.value(2).at(column);
            QCOMPARE(records.value(5).at(column), defined);
            QCOMPARE(records.value(6).at(column), QStringLiteral("-"));
            QCOMPARE(records.value(7).at(column), QStringLiteral("-"));
        }

        // Each segment's table: its title, then 13 cells a row, "-" where
        // the page shows "-".
        for (int r = 0; r < 2; ++r) {
            // Searches for a record that consists of the label alone, so the overall table's row
            // with the same label in its first cell does not match. A position above 7 places the
            // title after the statistics.
            const qsizetype title = records.indexOf(QStringList{labels[r]});
            QVERIFY2(title > 7, qPrintable(labels[r]));
            QCOMPARE(records.value(title + 1).size(), 13);
            QCOMPARE(records.value(title + 1).at(3), QStringLiteral("params"));
            for (qsizetype i = 0; i < shown.at(r).size(); ++i) {
                // The indicators start directly under the headings, in the order of the analysis.
                // W has a single interval, so its rows go on below the interval columns and still
                // need all thirteen cells.
                const QStringList row = records.value(title + 2 + i);
                QCOMPARE(row.size(), 13);
                QCOMPARE(row.at(3), shown.at(r).at(i).name);
                QCOMPARE(row.at(4), asShown(shown.at(r).at(i)));
            }
        }

        // The workbook: "-" in the same cells.
        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("texts.xlsx"));
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(items, context())));
        recordstest::XlsxCells book;
        QVERIFY2(recordstest::readXlsxCells(dialogs.fileAnswer, &book, &error), qPrintable(error));
        // These records have one segment each, and their titles are the record's name without a
        // segment number.
        QCOMPARE(book.sheets, (QStringList{"Overall", "Q;1", "W"}));
        QCOMPARE(xlsxValue(book, "Q;1", 'D', ic), QStringLiteral("-"));
        QCOMPARE(xlsxValue(book, "W", 'D', sdnn), QStringLiteral("-"));
        QCOMPARE(xlsxValue(book, "Q;1", 'D', QCoreApplication::translate("Generic", "PatientComment")), comments[0]);
        const QMap<QString, QString> overall = book.cells.value("Overall");
        QString icColumn;
        for (auto it = overall.cbegin(); it != overall.cend(); ++it) {
            // Looks for the name in row 1 alone: the pattern accepts "K1" but not "K11". Dropping
            // the last character leaves the column letters, to which a row number can be added.
            if (it.value() == ic && QRegularExpression(QStringLiteral("^[A-Z]+1$")).match(it.key()).hasMatch())
                icColumn = it.key().chopped(1);
        }
        QVERIFY(!icColumn.isEmpty());
        // Titles in row 1, then Q;1, W, the blank row, M, D and σ.
        QCOMPARE(overall.value(icColumn + "2"), QStringLiteral("-"));
        // Row 6 is D, the spread over the records, which a single defined value cannot give.
        QCOMPARE(overall.value(icColumn + "6"), QStringLiteral("-"));
    }

    void proposal_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<int>("filter");
        QTest::newRow("edf") << "/d/rec.edf" << "XLSX" << "/d/rec-RR.xlsx" << 0;
        QTest::newRow("bdf") << "/d/rec.bdf" << "XLSX" << "/d/rec-RR.xlsx" << 0;
        QTest::newRow("upper case, CSV stored") << "/d/REC.EDF" << "CSV" << "/d/REC-RR.csv" << 1;
        // One suffix is removed, not both: "x.edf.bdf" keeps its inner ".edf" in the proposed
        // name.
        QTest::newRow("nothing stored") << "/d/x.edf.bdf" << "" << "/d/x.edf-RR.xlsx" << 0;
        // The stored text is compared with its case, so "xlsx" selects nothing and the first
        // filter applies, as it does for an empty setting.
        QTest::newRow("lower-case format matches no filter") << "/d/rec.edf" << "xlsx" << "/d/rec-RR.xlsx" << 0;
        QTest::newRow("no record suffix") << "/d/rec" << "CSV" << "/d/rec-RR.csv" << 1;
    }
    void proposal()
    {
        QFETCH(QString, record);
        QFETCH(QString, stored);
        QFETCH(QString, proposed);
        QFETCH(int, filter);
        m_settings.setExportRRFormat(stored);
        ScriptedRecordsDialogs dialogs;
        RecordsRRExport::Context given = context();
        // The proposed name follows the context's current file and not the exported item, which is
        // X.edf in each row. The path does not have to exist, because the dialog is the last step
        // reached.
        given.currentFile = record;
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 0, "A"}}, given)));
        QCOMPARE(dialogs.fileRequests.size(), 1);
        QCOMPARE(dialogs.fileRequests.first().caption, QStringLiteral("Save RR-intervals"));
        QCOMPARE(dialogs.fileRequests.first().start, proposed);
        QCOMPARE(dialogs.fileRequests.first().filter, QStringLiteral("Spreadsheet (*.xlsx);;CSV (*.csv)"));
        QCOMPARE(dialogs.fileRequests.first().selectedFilter, RecordsRRExport::filters().at(filter));
        // Cancelled: the stored format stays.
        QCOMPARE(m_settings.getExportRRFormat(), stored);
    }

    // The value "own" tells whether a chosen target counts as belonging to X.edf. Case does not
    // matter, the path is normalised before comparing, and the folder has to match; the export's
    // own proposals and a report with the same stem remain allowed.
    void recordFiles_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("own");
        QTest::newRow("the record") << "X.edf" << true;
        QTest::newRow("the record, other case") << "x.EDF" << true;
        QTest::newRow("settings") << "X.edf.settings" << true;
        QTest::newRow("raw copy") << "X.raw.bdf" << true;
        QTest::newRow("text data") << "X.tdf" << true;
        QTest::newRow("log") << "X.log" << true;
        QTest::newRow("pulse ranges") << "X-bp.csv" << true;
        QTest::newRow("analysis pulse ranges") << "X-bp.csv.settings" << true;
        QTest::newRow("bdf twin") << "X.bdf" << true;
        QTest::newRow("through a dot folder") << "./X.edf" << true;
        QTest::newRow("proposed workbook") << "X-RR.xlsx" << false;
        QTest::newRow("proposed report") << "X.pdf" << false;
        QTest::newRow("another record") << "Y.edf" << false;
        QTest::newRow("same name elsewhere") << "sub/X.edf" << false;
    }
    void recordFiles()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, own);
        QCOMPARE(RecordExportNames::isRecordFile(recordPath(), m_dir.filePath(chosen)), own);
    }

    void recordFileThroughLinkedFolder()
    {
        const QString link = m_dir.filePath(QStringLiteral("linked"));
        // The link leads back to the folder it lies in, so the same record can be reached by two
        // different paths. Comparing the path texts alone would call them different files.
        QVERIFY(QFile::link(m_dir.path(), link));
        QVERIFY(RecordExportNames::isRecordFile(recordPath(), link + QStringLiteral("/X.edf.settings")));
        QVERIFY(RecordExportNames::isRecordFile(recordPath(), link + QStringLiteral("/X.edf")));
        QVERIFY(!RecordExportNames::isRecordFile(recordPath(), link + QStringLiteral("/X.pdf")));
        // Removes the link itself, not the folder it points to, which the later tests still need.
        QFile::remove(link);
    }

    void chosenRecordFileIsRefused_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("record") << "X.edf";
        QTest::newRow("settings") << "X.edf.settings";
    }
    void chosenRecordFileIsRefused()
    {
        QFETCH(QString, chosen);
        const QString path = m_dir.filePath(chosen);
        const QByteArray before = readAll(path);
        // readAll gives an empty array for a missing file, so without this check the comparison
        // after the export would hold even if there had been nothing to protect.
        QVERIFY(!before.isEmpty());
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        dialogs.fileAnswer = path;
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 0, "A"}}, context())));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(path)));
        // The refusal leaves the contents untouched, opens nothing and keeps the stored format,
        // which init() had set to XLSX.
        QCOMPARE(readAll(path), before);
        QVERIFY(urls.urls.isEmpty());
        QCOMPARE(m_settings.getExportRRFormat(), QStringLiteral("XLSX"));
    }

    void missingRecords()
    {
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        const QString gone = m_dir.filePath(QStringLiteral("gone.edf"));
        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("partly.csv"));

        // One of two gone: named in a warning, the other one written.
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{gone, 0, "A"}, {recordPath(), 0, "A"}}, context())));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("File does not exist:\n\"%1\"").arg(QDir::toNativeSeparators(gone)));
        QVERIFY(QString::fromUtf8(readAll(dialogs.fileAnswer)).contains(QStringLiteral("\r\nX О1\r\n")));
        QCOMPARE(urls.urls.size(), 1);

        // All gone: nothing written.
        boxes.clear();
        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("none.xlsx"));
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{gone, 0, "A"}}, context())));
        QCOMPARE(boxes.shown().size(), 1);
        // With no record left there is this one message; the warning naming the missing file is
        // not shown in addition.
        QCOMPARE(boxes.last().text, QStringLiteral("Export error:\n No valid experiment"));
        QVERIFY(!QFile::exists(dialogs.fileAnswer));
        QCOMPARE(urls.urls.size(), 1);
    }

    // A record whose peaks were never stored is analysed on a worker while
    // the window goes on (a timer set before the export fires during it),
    // and its intervals are in the file; nothing is written beside it.
    void recordWithoutStoredPeaks()
    {
        constexpr int kRate = 360;
        const QString record = m_dir.filePath(QStringLiteral("fresh.edf"));
        {
            const QList<float> ecg = kavtest::referenceEcg().mid(0, 60 * kRate);
            EDFWriter writer(record, {QStringLiteral("ECG")}, kRate, {}, {5000.0});
            QVERIFY(writer.isFileOpen());
            // Writes one second of 360 samples per call. The condition lets full seconds through
            // and drops a shorter rest, so each call passes a block of the same length.
            for (qsizetype at = 0; at + kRate <= ecg.size(); at += kRate)
                QVERIFY(writer.writeData({ecg.mid(at, kRate)}));
            QVERIFY(writer.close());
        }
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("fresh-RR.csv"));
        bool served = false;
        // Set before the export on purpose: the timer can fire only while events are processed. If
        // the export did its work before returning and left no job, the wait would end at once and
        // "served" would still be false.
        QTimer::singleShot(0, [&served] { served = true; });
        RecordsRRExport::Context given = context();
        given.currentFile = record;
        given.openAnalysis = nullptr;
        // The record has no stored segments, so the request is for index 0 with an empty name, and
        // the title is the bare record name.
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{record, 0, QString()}}, given)));
        QVERIFY(served);
        QCOMPARE(boxes.shown().size(), 0);
        const QStringList block = blockOf(QString::fromUtf8(readAll(dialogs.fileAnswer).mid(3)),
                                          QStringLiteral("fresh"));
        // About 70 beats a minute, each interval with its time stamp.
        QVERIFY2(block.size() > 50, qPrintable(block.join(QLatin1Char('\n'))));
        QVERIFY(block.value(2).startsWith(QStringLiteral("0;")));
        // The peaks found for the export are not kept: a settings file appearing here would mean
        // that exporting had changed the record's stored analysis.
        QVERIFY(!QFile::exists(record + QStringLiteral(".settings")));
    }

    // Every record is opened on a worker while the window goes on (a timer
    // set before the export fires during it), also one whose peaks are
    // stored; one that cannot be opened is named with the reason, the
    // others are written.
    void recordsAreOpenedOffTheWindowsThread()
    {
        const QString broken = m_dir.filePath(QStringLiteral("broken.edf"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("not a record at all") > 0);
        }
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        dialogs.fileAnswer = m_dir.filePath(QStringLiteral("with-broken.csv"));
        bool served = false;
        QTimer::singleShot(0, [&served] { served = true; });
        // First run with the good record alone, whose peaks are stored: even without a peak search
        // to do, the event loop has to get its turn.
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 0, "A"}}, context())));
        QVERIFY(served);
        QCOMPARE(boxes.shown().size(), 0);

        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{broken, 0, "A"}, {recordPath(), 0, "A"}}, context())));
        QCOMPARE(boxes.shown().size(), 1);
        const QString named = QStringLiteral("Something wrong with:\n\"%1\"\nReason: ").arg(QDir::toNativeSeparators(broken));
        QVERIFY2(boxes.last().text.startsWith(named), qPrintable(boxes.last().text));
        // The reason's wording is left open, but there has to be one: the message must be longer
        // than its fixed beginning.
        QVERIFY(boxes.last().text.size() > named.size());
        QVERIFY(QString::fromUtf8(readAll(dialogs.fileAnswer)).contains(QStringLiteral("\r\nX О1\r\n")));
        QVERIFY(!QFile::exists(broken + QStringLiteral(".settings")));
    }

    void unwritableFileIsReported_data()
    {
        // One case for each format, because the suffix of the chosen name decides which writer has
        // to report the failure.
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "no-folder/x.csv";
        QTest::newRow("xlsx") << "x.xlsx/";
    }
    void unwritableFileIsReported()
    {
        QFETCH(QString, name);
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(recordstest::touch(blocker));
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        // A path under a plain file cannot be made.
        dialogs.fileAnswer = blocker + QLatin1Char('/') + name;
        QVERIFY(exported(RecordsRRExport::exportRRIntervals(QList<Item>{{recordPath(), 0, "A"}}, context())));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Cannot save file '")));
        // A failed save must not end in a request to open the file.
        QVERIFY(urls.urls.isEmpty());
    }

private:
    QString recordPath() const { return m_dir.filePath(QStringLiteral("X.edf")); }
    // Gives each test its own copy to adjust, such as another current file or an open analysis.
    // The settings are passed as a pointer to the shared member, so what an export stores can be
    // read from m_settings afterwards.
    RecordsRRExport::Context context()
    {
        RecordsRRExport::Context given;
        given.currentFile = recordPath();
        given.settings = &m_settings;
        return given;
    }
    static QString RRExportDescription(const SpectrumBand &band)
    {
        // For VLF the key is "HumanVLFDescription". Without a translation, translate() returns the
        // key itself. The byte array is kept in a variable because the call receives just a
        // pointer into it.
        const QByteArray key = QStringLiteral("Human%1Description").arg(band.name).toUtf8();
        return QCoreApplication::translate("Generic", key.constData());
    }

    // Holds the records and the exports of the whole run and is deleted with the test object.
    QTemporaryDir m_dir;
    DravisoneSettings m_settings;
    QString m_hr;
};

// Supplies main() with an application object, which the tree widget and the event loop in
// exported() need.
QTEST_MAIN(tst_RecordsRRExport)
#include "tst_RecordsRRExport.moc"
