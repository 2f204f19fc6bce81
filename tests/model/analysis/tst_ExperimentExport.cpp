/*
 * Checks the text table and the workbook sheet that an Experiment writes for its current segment,
 * the RRExport helpers for bands and definitions, the order of export items, and the replacement
 * of files on disk. Many tests put intervals, indicators, histogram and spectrum straight into an
 * Experiment and compare the export with text or cells built here; two start from peak times and
 * let recalculate() derive the intervals. The display unit is a global, so a test that depends on
 * it sets it first, and cleanup() puts it back. Two tests also read the saved workbook with an
 * outside reader and skip that part when it is missing.
 */
#include <QtTest>

#include "Experiment.h"
#include "FileSizeLimit.h"
#include "LanguageContext.h"
#include "RRExport.h"
#include "RRSeries.h"
#include "ScriptedMessageBoxes.h"
#include "XlsxChart.h"
#include "XlsxDocument.h"
#include "XlsxReadBack.h"
#include "XlsxWorksheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

// The per-segment export of an analysis. The analysis state is set directly
// (the views and exports read it the same way), over a record that does not
// exist, so the expected text is known to the byte.
class tst_ExperimentExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void csvTable_data();
    void csvTable();
    void measuredIntervals_data();
    void measuredIntervals();
    void timeStampsOfPeaksOffTheMillisecond_data();
    void timeStampsOfPeaksOffTheMillisecond();
    void csvSegmentMarkAndBaseName_data();
    void csvSegmentMarkAndBaseName();
    void definitionsCsv();

    void xlsxWorksheet_data();
    void xlsxWorksheet();
    void xlsxCharts_data();
    void xlsxCharts();
    void xlsxSheetNames_data();
    void xlsxSheetNames();
    void xlsxSheetNamesUnique();
    // Has to stay declared after xlsxSheetNames(). Qt Test runs the slots in this order, and this
    // one leaves a real file in m_dir under a name that xlsxSheetNames() also uses and expects not
    // to exist, since it wants the time taken from the name.
    void sheetTimeOfExistingRecord();
    void bandRangesXlsx();
    void definitionsSheet();
    void definitionsFiles_data();
    void definitionsFiles();
    void itemOrder_data();
    void itemOrder();
    void filesReplacedWhole_data();
    void filesReplacedWhole();
    void catalogue_data();
    void catalogue();

private:
    // Shared by the tests and kept until the test object is destroyed, so a file written by one
    // test is still there for those that run after it.
    QTemporaryDir m_dir;
};

namespace {

// Stands for a result that could not be computed. The exports show such an indicator as "-" and
// leave out the row of such a spectrum bin.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

QString trExperiment(const char *text)
{
    // Looks the text up the way the application does; translate() returns the source text when no
    // installed translation has it. Expected texts built from it therefore hold in whatever
    // language the test runs.
    return QCoreApplication::translate("Experiment", text);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker text, so it cannot be mistaken for an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// One segment with three indicators (one not finite), two histogram entries
// and three spectrum bins (one not finite).
// The intervals as the analysis holds them: in ms, and in the display unit
// for the rhythmogram.
void setIntervals(Experiment &experiment, const QList<int> &rrMarked)
{
    // A negative entry is a rejected interval that keeps its length: -1500 stands for 1500 ms that
    // the exports skip.
    experiment.rrMarked = rrMarked;
    experiment.rhythmogram.clear();
    // The unit is read here, at the time of the call, so a test has to set CurrentDimensionRR
    // before it calls this or fillSample().
    for (int value : RRSeries::inUnit(rrMarked, KavrolinthCommon::CurrentDimensionRR))
        experiment.rhythmogram.append(float(value));
}

void fillSample(Experiment &experiment, const QList<int> &rrMarked)
{
    experiment.segments = {{"A", 0}};
    setIntervals(experiment, rrMarked);
    // The three rows cover a value with more than two decimals (75.12 in the text table, 75.123 in
    // the workbook), one that is not finite ("-" in both) and one that fits in two decimals.
    experiment.calcResults = {{"HR", "Heart rate", "bpm", 75.123f, true},
                              {"SDNN", "Deviation", "ms", kNaN, false},
                              {"RMSSD", "Successive differences", "ms", 12.5f, false}};
    // Given with 800 first, but the exports are expected to list 790 first, in the order of the
    // keys.
    experiment.histogram = {{800, 2}, {790, 1}};
    // Runs parallel to rrSpectrum by index. The middle bin has no finite value, so its frequency
    // 0.0039 must not show up in an export either, which leaves the bins 0 and 0.0078.
    experiment.rrSpectrumFrequencies = {0.0f, 0.0039f, 0.0078f};
    experiment.rrSpectrum = {1.5f, kNaN, 2.25f};
}

void setSegments(Experiment &experiment, int count, int current)
{
    // Replaces whatever segments were there. The index passed as current counts from 0, while the
    // mark in titles and sheet names counts from 1.
    experiment.segments.clear();
    for (int i = 0; i < count; ++i)
        experiment.segments.append({QString::number(i), i * 10});
    experiment.currentSegment = current;
}

// The chart anchors of a sheet with the charts, by anchor row.
std::map<int, const XlsxChart *> chartsByRow(const XlsxWorksheet *sheet)
{
    // The pointers belong to the sheet and are valid while its document lives. The map sorts the
    // charts by row, and two charts at the same row would fall together into one entry, so a check
    // of the size also checks that the rows differ.
    std::map<int, const XlsxChart *> charts;
    for (const XlsxChart *chart : sheet->charts())
        charts[chart->anchorRow()] = chart;
    return charts;
}

} // namespace

void tst_ExperimentExport::initTestCase()
{
    LanguageContext::UseFilesInRootDir = false;
    // The paths in the shared directory are built on this one. A failure in initTestCase() stops
    // the whole run, so no test goes on without it.
    QVERIFY(m_dir.isValid());
}

void tst_ExperimentExport::cleanup()
{
    // Runs after each test function and after each data row, also when a check has failed, so a
    // unit set by one case does not leak into the next.
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::BPM;
}

void tst_ExperimentExport::csvTable_data()
{
    // The unit travels as an int and is cast back to the enum in the test, so the enum needs no
    // metatype registration for the data table.
    QTest::addColumn<int>("unit");
    QTest::addColumn<QList<int>>("rrMarked");
    QTest::addColumn<QStringList>("intervalCells"); // time stamp and value per row

    // A rejected interval gets no row and adds nothing to the time stamps.
    QTest::newRow("ms") << int(KavrolinthCommon::MS) << QList<int>{800, -1500, 813, 790}
                        << QStringList{"0;800", "800;813", "1613;790"};
    // In BPM the intervals are still the measured milliseconds, not the
    // whole beats per minute of the rhythmogram (73, 80, 69) taken back.
    QTest::newRow("bpm") << int(KavrolinthCommon::BPM) << QList<int>{812, -1500, 747, 861}
                         << QStringList{"0;812", "812;747", "1559;861"};
}

// After the title line the table has 13 fields per line: intervals in 1 and 2, indicators in 4 to
// 6, the histogram in 8 and 9, the spectrum in 11 and 12, and an empty field after each group. The
// histogram and spectrum have a second header line, which shares its line with the first interval
// and the first indicator, so their data start one line lower.
void tst_ExperimentExport::csvTable()
{
    QFETCH(int, unit);
    QFETCH(QList<int>, rrMarked);
    QFETCH(QStringList, intervalCells);
    // Comes before fillSample(), which converts the intervals to this unit for the rhythmogram.
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::DimensionRR(unit);

    // Declared before the experiment, here and in the other tests, so it is still alive while the
    // experiment is destroyed.
    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("Ivanov 01.edf"), false);
    fillSample(experiment, rrMarked);

    const QString unitName = unit == KavrolinthCommon::MS ? "MS" : "BPM";
    const QString expected =
        "Ivanov 01\r\n"
        + trExperiment("RR_TS") + ";" + trExperiment("RR_raw") + ";;" + trExperiment("params") + ";;;;" + trExperiment("Deviation")
        + ";;;" + trExperiment("Spectrum") + ";;\r\n"
        + intervalCells[0] + ";;HR;75.12;bpm;;"
        + QCoreApplication::translate("DimensionRR", unitName.toLatin1()) + ";" + trExperiment("values")
        + ";;" + trExperiment("Frequency") + ";" + trExperiment("Values") + ";\r\n"
        // An indicator the page shows as "-" is "-" here.
        + intervalCells[1] + ";;SDNN;-;ms;;790;1;;0.0000;1.50;\r\n"
        + intervalCells[2] + ";;RMSSD;12.50;ms;;800;2;;0.0078;2.25;\r\n"
        // Four rows beyond the longest column, written as separators only.
        + ";;;;;;;;;;;;\r\n;;;;;;;;;;;;\r\n;;;;;;;;;;;;\r\n;;;;;;;;;;;;\r\n";
    // Compares the complete text, so a missing separator or a different line end fails as surely
    // as a wrong value.
    QCOMPARE(experiment.toCsvTable(";", "\r\n"), expected);
}

void tst_ExperimentExport::measuredIntervals_data()
{
    QTest::addColumn<int>("unit");
    QTest::newRow("bpm") << int(KavrolinthCommon::BPM);
    QTest::newRow("ms") << int(KavrolinthCommon::MS);
}

// Peaks of a record at known times: whatever unit the page shows, both
// exports give each interval as the peaks measured it, the running time is
// the time of the interval's first peak, and the mean of the column is the
// RRNN on the same sheet. Intervals near 40 bpm are where whole beats per
// minute taken back are furthest off (1500 ms is 40 bpm, 1463 ms is 41).
void tst_ExperimentExport::measuredIntervals()
{
    QFETCH(int, unit);
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::DimensionRR(unit);

    // Starts at 500 ms and not at 0, so a running time counted from the start of the record
    // instead of from the first peak would be off by 500.
    QList<double> peaks{500};
    QList<int> intervals;
    for (int i = 0; i < 75; ++i) {
        // The remainder runs through 0 to 40, which keeps the intervals within 1460 to 1500 ms
        // while neighbours differ: the first three are 1460, 1497 and 1493.
        intervals.append(1480 + (i * 37) % 41 - 20);
        peaks.append(peaks.last() + intervals.last());
    }
    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("measured.edf"), false);
    // The tests that start from peaks keep this order: reload(), setPeaks(), recalculate(). The
    // intervals and indicators are read after the last step.
    QVERIFY(experiment.reload());
    experiment.setPeaks(peaks);
    experiment.recalculate(KavrolinthCommon::DimensionRR(unit));
    QCOMPARE(experiment.rrValid, intervals); // nothing rejected

    const QStringList lines = experiment.toCsvTable(";", "\n").split('\n');
    XlsxDocument doc;
    experiment.toXlsx(&doc, KavrolinthCommon::ExportList_Filename);
    const XlsxWorksheet *sheet = doc.currentWorksheet();
    double sum = 0;
    for (int i = 0; i < intervals.size(); ++i) {
        // Interval i is at i + 2 in both exports for different reasons: the text lines count from
        // 0 and have a title and a header before the data, while the sheet rows count from 1 and
        // have one header row.
        const QStringList cells = lines.at(i + 2).split(';');
        const qint64 time = qint64(peaks.at(i) - peaks.first());
        QCOMPARE(cells.at(0).toLongLong(), time);
        QCOMPARE(cells.at(1).toInt(), intervals.at(i));
        QCOMPARE(sheet->read(i + 2, 1).toLongLong(), time);
        QCOMPARE(sheet->read(i + 2, 2).toInt(), intervals.at(i));
        sum += sheet->read(i + 2, 2).toDouble();
    }
    // The line and row after the last interval must have empty interval cells, so an extra
    // interval at the end would be noticed.
    QVERIFY(lines.at(intervals.size() + 2).startsWith(";;"));
    QVERIFY(sheet->read(intervals.size() + 2, 2).isNull());
    // Taken by its position in the list; the name check that follows fails if the order of the
    // indicators changes. The value is compared with a mean in ms for both units, so this
    // indicator does not follow the display unit.
    const CalcResult rrnn = experiment.calcResults.at(1);
    QCOMPARE(rrnn.name, experiment.calcTypeText(Experiment::CalcType::RRNN, false));
    QVERIFY2(qAbs(rrnn.value - sum / intervals.size()) < 0.01,
             qPrintable(QString::number(rrnn.value) + " against " + QString::number(sum / intervals.size())));
}

void tst_ExperimentExport::timeStampsOfPeaksOffTheMillisecond_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("step"); // samples between two peaks
    QTest::newRow("1000 Hz, whole ms") << 1000 << 801;
    // 1601 samples at 2000 Hz last 800.5 ms and are cut to 800. A time summed from the cut
    // intervals loses half a millisecond per beat, about 600 ms over the 1200 intervals of the
    // test.
    QTest::newRow("2000 Hz, every other peak on half a ms") << 2000 << 1601;
    QTest::newRow("360 Hz, no peak on a whole ms") << 360 << 289;
}

// Peaks late in two days whose times are not whole milliseconds, as the
// detection gives them: each interval is cut to whole ms, but the running
// time stamp stays the time of its first peak (less the rejected intervals
// before it), cut to the ms. Summed from the cut intervals it would fall
// behind by up to a millisecond a beat, half a second here.
void tst_ExperimentExport::timeStampsOfPeaksOffTheMillisecond()
{
    QFETCH(int, rate);
    QFETCH(int, step);
    // The first peak lies 47 hours and one sample into the record, about 169,200,000 ms. A 32-bit
    // float has steps of 16 ms at that size, so peak times or time stamps held in one could not
    // pass.
    QList<qint64> samples{qint64(47) * 3600 * rate + 1};
    // Interval 600 is three times as long as its neighbours, long enough for recalculate() to
    // reject it. There are 1201 peaks and 1200 intervals.
    for (int i = 0; i < 1200; ++i)
        samples.append(samples.last() + (i == 600 ? 3 * step : step)); // one rejected
    QList<double> peaks;
    for (qint64 sample : std::as_const(samples))
        peaks.append(double(sample) * 1000.0 / rate);
    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("offms.edf"), false);
    QVERIFY(experiment.reload());
    experiment.setPeaks(peaks);
    experiment.recalculate(KavrolinthCommon::MS);
    // Integer division cuts the expected length just as the intervals are cut: at 360 Hz, 3 * 289
    // samples last 2408.3 ms and the entry is -2408. The minus sign shows that the interval was
    // rejected and not dropped.
    QCOMPARE(experiment.rrMarked.at(600), -(3 * step * 1000 / rate));

    QList<qint64> stamps;
    qint64 rejected = 0; // samples
    // Works in whole samples and divides once per stamp, so no rounding error is carried from beat
    // to beat. At 2000 Hz the third stamp is 3202 * 1000 / 2000 = 1601, where adding up the cut
    // intervals would give 1600.
    for (qsizetype i = 0; i + 1 < samples.size(); ++i) {
        if (i == 600) {
            // The rejected length is taken off all later stamps, and no stamp is added for the
            // interval itself. The one after it thus continues where the last accepted interval
            // ended, at 600 steps.
            rejected += samples.at(i + 1) - samples.at(i);
            continue;
        }
        stamps.append((samples.at(i) - samples.first() - rejected) * 1000 / rate);
    }
    const QStringList lines = experiment.toCsvTable(";", "\n").split('\n');
    XlsxDocument doc;
    experiment.toXlsx(&doc, KavrolinthCommon::ExportList_Filename);
    const XlsxWorksheet *sheet = doc.currentWorksheet();
    // Runs over the stamps and not over the samples: the rejected interval has no row, so later
    // rows move up by one and 1199 remain.
    for (qsizetype i = 0; i < stamps.size(); ++i) {
        QCOMPARE(lines.at(i + 2).split(';').at(0).toLongLong(), stamps.at(i));
        QCOMPARE(sheet->read(int(i) + 2, 1).toLongLong(), stamps.at(i));
    }
}

void tst_ExperimentExport::csvSegmentMarkAndBaseName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("segmentCount");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("title");

    // The source text is the Cyrillic capital O, not the Latin letter that looks the same. Typed
    // in Latin it would be another key, and the lookup would not find the translation.
    const QString mark = " " + trExperiment("О");
    QTest::newRow("single segment") << "rec.edf" << 1 << 0 << "rec";
    // The index 1 is shown as 2, because the mark counts from 1. With a single segment the title
    // has no mark at all.
    QTest::newRow("second of two") << "rec.edf" << 2 << 1 << "rec" + mark + "2";
    QTest::newRow("tenth") << "rec.edf" << 12 << 9 << "rec" + mark + "10";
    QTest::newRow("inner .edf kept") << "a.edf.b.edf" << 1 << 0 << "a.edf.b";
    QTest::newRow("upper-case suffix kept") << "rec.EDF" << 1 << 0 << "rec.EDF";
}

void tst_ExperimentExport::csvSegmentMarkAndBaseName()
{
    QFETCH(QString, fileName);
    QFETCH(int, segmentCount);
    QFETCH(int, current);
    QFETCH(QString, title);

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath(fileName), false);
    setSegments(experiment, segmentCount, current);
    // Uses a comma and a bare line feed here, where csvTable() uses a semicolon and CR LF, so both
    // arguments have to be honoured.
    const QString text = experiment.toCsvTable(",", "\n");
    QCOMPARE(text.section('\n', 0, 0), title);
    // Nothing but the header rows and the four spare rows.
    QCOMPARE(text.count('\n'), 1 + 4);
}

void tst_ExperimentExport::definitionsCsv()
{
    // A band is a name with its lower and upper limit in Hz.
    const QList<SpectrumBand> bands = {{"VLF", {0.0033, 0.04}}, {"HF", {0.15, 0.4}}};
    // Builds the expected line of one band: name, value and unit for the lower limit, the same for
    // the upper one, then the description. The values are passed as text because they have to come
    // out in short form, 0.04 and not 0.0400.
    auto band = [](const QString &name, const QString &low, const QString &high) {
        const QString hz = QCoreApplication::translate("Generic", "Hz");
        return "[" + name + "min];" + low + ";" + hz + ";[" + name + "max];" + high + ";" + hz
             + ";" + RRExport::bandDescription(name) + "\r\n";
    };
    const QString bandLines = band("VLF", "0.0033", "0.04") + band("HF", "0.15", "0.4");

    // Without an open analysis (several segments): no indicator lines; the
    // text before is kept.
    QString csv = "Overall\r\n";
    RRExport::appendDefinitionsCsv(csv, bands, nullptr);
    // Two empty lines stand between the bands and the indicators, and one follows the indicators.
    // With no indicators they meet, which gives the three line ends after the bands.
    QCOMPARE(csv, "Overall\r\n\r\n" + bandLines + "\r\n\r\n\r\n");

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("rec.edf"), false);
    experiment.calcResults = {{"HR", "Heart rate", "bpm", 75.0f, true},
                              {"SDNN", "Deviation", "ms", kNaN, false}};
    // appendDefinitionsCsv() adds to the text it is given, so the result of the first part has to
    // be removed.
    csv.clear();
    RRExport::appendDefinitionsCsv(csv, bands, &experiment);
    // SDNN has no finite value but still gets its line, because a definition uses just the name
    // and the description.
    QCOMPARE(csv, "\r\n" + bandLines + "\r\n\r\nHR;Heart rate\r\nSDNN;Deviation\r\n\r\n");
    QCOMPARE(RRExport::bandDescription("VLF"),
             QCoreApplication::translate("Generic", "HumanVLFDescription"));
}

void tst_ExperimentExport::xlsxWorksheet_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QList<int>>("rrMarked");
    // Both lists hold the accepted intervals alone. In the first case -1500 gets no row and adds
    // no time, so the stamps are 0, 800 and 800 + 812 = 1612.
    QTest::addColumn<QList<qint64>>("timeStamps");
    QTest::addColumn<QList<qint64>>("intervals");

    QTest::newRow("ms") << int(KavrolinthCommon::MS) << QList<int>{800, -1500, 812, 790}
                        << QList<qint64>{0, 800, 1612} << QList<qint64>{800, 812, 790};
    // In BPM the intervals are still the measured milliseconds; the
    // deviation is in BPM.
    QTest::newRow("bpm") << int(KavrolinthCommon::BPM) << QList<int>{812, -1500, 747, 861}
                         << QList<qint64>{0, 812, 1559} << QList<qint64>{812, 747, 861};
}

// The worksheet of one segment as the workbook holds it and as an independent
// reader finds it in the saved file: names, values, cell kinds and formats,
// and the three charts with their ranges.
void tst_ExperimentExport::xlsxWorksheet()
{
    QFETCH(int, unit);
    QFETCH(QList<int>, rrMarked);
    QFETCH(QList<qint64>, timeStamps);
    QFETCH(QList<qint64>, intervals);
    // Set before fillSample() and toXlsx(). The unit changes the heading in H2 and the title of
    // the histogram chart, while columns A and B and the first chart stay in ms.
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::DimensionRR(unit);
    const QString unitText = KavrolinthCommon::itemText(KavrolinthCommon::CurrentDimensionRR);

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("Ivanov 01.edf"), false);
    fillSample(experiment, rrMarked);
    experiment.setPatientName("Ivanov I.");
    experiment.setPatientComment("rest");

    XlsxDocument doc;
    experiment.toXlsx(&doc, KavrolinthCommon::ExportList_Filename);
    QCOMPARE(doc.sheetNames(), QStringList{"Ivanov 01"});

    // (cell, value); texts are text cells, everything else a number.
    QList<std::pair<QString, QVariant>> expected = {
        {"A1", trExperiment("RR_TS")}, {"B1", trExperiment("RR_raw")},
        {"D1", trExperiment("params")}, {"D2", "HR"}, {"E2", 75.123}, {"F2", "bpm"},
        {"D3", "SDNN"}, {"E3", "-"}, {"F3", "ms"},
        {"D4", "RMSSD"}, {"E4", 12.5}, {"F4", "ms"},
        // Two rows below the last indicator.
        {"D7", QCoreApplication::translate("Generic", "PatientName")}, {"E7", "Ivanov I."},
        {"D8", QCoreApplication::translate("Generic", "PatientComment")}, {"E8", "rest"},
        {"H1", trExperiment("Deviation")}, {"H2", unitText}, {"I2", trExperiment("values")},
        {"H3", 790}, {"I3", 1}, {"H4", 800}, {"I4", 2},
        {"K1", trExperiment("Spectrum")}, {"K2", trExperiment("Frequency")}, {"L2", trExperiment("Values")},
        {"K3", 0.0}, {"L3", 1.5}, {"K4", 0.0078}, {"L4", 2.25}};
    for (int i = 0; i < timeStamps.size(); ++i) {
        // The header is in row 1, so the accepted interval i goes to row i + 2.
        expected.append({"A" + QString::number(i + 2), timeStamps[i]});
        expected.append({"B" + QString::number(i + 2), intervals[i]});
    }
    const XlsxWorksheet *sheet = doc.currentWorksheet();
    // Comparing the number of cells makes a stray cell fail too: 30 fixed cells and two for each
    // of the three intervals make 36.
    QCOMPARE(qsizetype(sheet->cells().size()), expected.size());
    for (const auto &[name, value] : std::as_const(expected)) {
        const XlsxCellRange cell(name);
        // qFuzzyCompare() is relative and of no use near zero, so 1 is added to both sides; K3
        // holds 0.0. The match is still tight: 75.123f widened to double is about 75.1230011 and
        // would fail, so the cell has to hold the decimal value 75.123.
        const QVariant stored = sheet->read(cell.firstRow(), cell.firstColumn());
        QVERIFY2(stored.typeId() == QMetaType::QString ? stored == value
                                                       : qFuzzyCompare(stored.toDouble() + 1,
                                                                       value.toDouble() + 1),
                 qPrintable(name + ": " + stored.toString()));
    }

    const auto charts = chartsByRow(sheet);
    QCOMPARE(charts.size(), size_t(3));
    struct ChartCase { int row; QString values; QString categories; QString title; };
    // Rows and columns of an anchor count from 0, so row 0 is sheet row 1 and column 13 is N. A
    // chart of 300 pixels covers 15 rows of 20 pixels, and anchors 17 rows apart leave two rows
    // free between charts. The ranges of the last two start in row 3, below their second header
    // row.
    const QList<ChartCase> chartCases = {
        {0, "B2:B4", "", trExperiment("Intervallogramm") + ", "
                             + QCoreApplication::translate("DimensionRR", "MS")},
        {17, "I3:I4", "H3:H4", trExperiment("Deviation") + ", " + unitText},
        {34, "L3:L4", "K3:K4", trExperiment("Spectrum")}};
    for (const ChartCase &c : chartCases) {
        const XlsxChart *chart = charts.at(c.row);
        QCOMPARE(chart->anchorColumn(), 13);
        QCOMPARE(chart->size(), QSize(700, 300));
        QCOMPARE(chart->chartType(), XlsxChart::ColumnChart);
        QCOMPARE(chart->chartTitle(), c.title);
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(chart->series().at(0).values.toString(), c.values);
        QCOMPARE(chart->series().at(0).categories.toString(), c.categories);
    }
    // Column D holds the indicator names; a width other than the default shows that it was fitted.
    QVERIFY(sheet->columnWidth(4) != XlsxWorksheet::DefaultColumnWidth);

    // The checks on the document in memory have run by now, so a machine without the reader loses
    // just the part about the saved file.
    if (!xlsxtest::readerAvailable())
        QSKIP("python3 with openpyxl is not installed; the saved file is not read back");
    const QString path = m_dir.filePath("export.xlsx");
    QVERIFY2(doc.saveAs(path), qPrintable(doc.errorString()));
    QJsonObject workbook;
    QString error;
    QVERIFY2(xlsxtest::readBack(path, &workbook, &error), qPrintable(error));
    const QJsonObject saved = workbook.value("sheets").toArray().at(0).toObject();
    QCOMPARE(saved.value("name").toString(), QStringLiteral("Ivanov 01"));
    const QJsonObject cells = saved.value("cells").toObject();
    QCOMPARE(cells.size(), expected.size());
    for (const auto &[name, value] : std::as_const(expected)) {
        const QJsonObject cell = cells.value(name).toObject();
        const bool text = value.typeId() == QMetaType::QString;
        QVERIFY2(cell.value("type").toString() == (text ? "s" : "n"), qPrintable(name));
        QVERIFY2(cell.value("format").toString() == "General", qPrintable(name));
        // Numbers come back from JSON as doubles, while the expected ones may be int or 64-bit, so
        // they are compared as doubles when the variants are not equal. This comparison is exact,
        // unlike the one in memory.
        QVERIFY2(cell.value("value").toVariant() == value
                     || (!text && cell.value("value").toDouble() == value.toDouble()),
                 qPrintable(name + ": " + cell.value("value").toVariant().toString()));
    }

    const QJsonArray savedCharts = saved.value("charts").toArray();
    QCOMPARE(savedCharts.size(), 3);
    const QString quoted = "'Ivanov 01'!";
    for (const QJsonValue &value : savedCharts) {
        const QJsonObject chart = value.toObject();
        // Charts are matched by their anchor row, so the order in which the reader lists them does
        // not matter.
        const auto c = std::find_if(chartCases.cbegin(), chartCases.cend(), [&](const ChartCase &c) {
            return c.row == chart.value("row").toInt();
        });
        QVERIFY(c != chartCases.cend());
        QCOMPARE(chart.value("type").toString(), QStringLiteral("barChart"));
        // 700 / 64 is 10.9, so the right edge lies inside the tenth column after the anchor,
        // number 23. 300 / 20 is exactly 15, so the lower edge meets the start of the fifteenth
        // row after it.
        QCOMPARE(chart.value("column").toInt(), 13);
        // 700 x 300 pixels over columns of 64 and rows of 20 pixels (nothing
        // right of M is sized).
        QCOMPARE(chart.value("toColumn").toInt(), 13 + 10);
        QCOMPARE(chart.value("toRow").toInt(), c->row + 15);
        QCOMPARE(chart.value("title").toString(), c->title);
        const QJsonArray series = chart.value("series").toArray();
        QCOMPARE(series.size(), 1);
        // Turns B2:B4 into 'Ivanov 01'!$B$2:$B$4, the form a chart uses inside the file; the sheet
        // name is quoted because it contains a space. An empty range is expected as null, which is
        // what the interval chart has for its categories.
        const auto absolute = [&](const QString &range) {
            if (range.isEmpty())
                return QJsonValue(QJsonValue::Null);
            const XlsxCellRange r(range);
            return QJsonValue(QStringLiteral("%1$%2$%3:$%4$%5").arg(
                quoted, XlsxCellRange::columnName(r.firstColumn()), QString::number(r.firstRow()),
                XlsxCellRange::columnName(r.lastColumn()), QString::number(r.lastRow())));
        };
        QCOMPARE(series.at(0).toObject().value("values"), absolute(c->values));
        QCOMPARE(series.at(0).toObject().value("categories"), absolute(c->categories));
    }
}

void tst_ExperimentExport::xlsxCharts_data()
{
    QTest::addColumn<QList<int>>("rrMarked");
    QTest::addColumn<int>("histogramEntries");
    QTest::addColumn<QList<float>>("spectrum"); // one bin per value, 0.1 Hz apart
    // The cases show when a chart is drawn: the intervals and the spectrum get none with two
    // points and one with three, while a single histogram entry is enough. Each chart keeps its
    // own place, so the histogram stays at row 17 even when the interval chart above it is
    // missing.
    QTest::addColumn<QList<int>>("anchorRows");

    const QList<int> three = {800, 810, 820};
    QTest::newRow("all three") << three << 1 << QList<float>{1, 2, 3} << QList<int>{0, 17, 34};
    QTest::newRow("two intervals, two bins, no histogram")
        << QList<int>{800, 810} << 0 << QList<float>{1, 2} << QList<int>{};
    // A rejected interval is no interval of the chart.
    QTest::newRow("two accepted of three") << QList<int>{800, -900, 810} << 2
                                           << QList<float>{} << QList<int>{17};
    // Bins that cannot be written leave nothing to draw.
    QTest::newRow("three bins, none finite") << three << 0 << QList<float>{kNaN, kNaN, kNaN}
                                             << QList<int>{0};
}

void tst_ExperimentExport::xlsxCharts()
{
    QFETCH(QList<int>, rrMarked);
    QFETCH(int, histogramEntries);
    QFETCH(QList<float>, spectrum);
    QFETCH(QList<int>, anchorRows);
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::MS;

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("rec.edf"), false);
    setIntervals(experiment, rrMarked);
    for (int i = 0; i < histogramEntries; ++i)
        experiment.histogram.insert(800 + 10 * i, i + 1);
    // The loop below gives each value a frequency, because the two lists are read by the same
    // index.
    experiment.rrSpectrum = spectrum;
    for (int i = 0; i < spectrum.size(); ++i)
        experiment.rrSpectrumFrequencies.append(0.1f * i);

    XlsxDocument doc;
    experiment.toXlsx(&doc, KavrolinthCommon::ExportList_Filename);
    QList<int> rows;
    for (const auto &[row, chart] : chartsByRow(doc.currentWorksheet())) {
        rows.append(row);
        QCOMPARE(chart->series().size(), 1);
    }
    // chartsByRow() gives the rows in ascending order, the order in which the data rows list them.
    QCOMPARE(rows, anchorRows);
}

void tst_ExperimentExport::xlsxSheetNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("segmentCount");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QString>("sheetName");

    // The mark keeps its leading space in a sheet name, where a "|" comes before it: "rec" becomes
    // "rec|", a space, the letter and 2. In the title of the text table there is no "|".
    const QString mark2 = " " + trExperiment("О") + "2";
    const int byName = KavrolinthCommon::ExportList_Filename;
    const int byPatient = KavrolinthCommon::ExportList_Name_DateTime;
    const int byTime = KavrolinthCommon::ExportList_DateTime;
    // The record files do not exist, so the time comes from the name, which
    // needs five "." and a "-".
    const QString started = "2024.03.05-14.07.09.123.edf";

    QTest::newRow("file name alone") << "rec.edf" << 1 << byName << "Ivanov" << "rec";
    QTest::newRow("file name, second segment") << "rec.edf" << 2 << byName << "" << "rec|" + mark2;
    // 31 - 14 - 3 - 3 leaves 11 characters of the patient's 21.
    QTest::newRow("patient cut to fit") << started << 2 << byPatient << "Abcdefghijklmnopqrstu"
                                        << "Abcdefghijk|24.03.05 14.07|" + mark2;
    QTest::newRow("patient, single segment") << started << 1 << byPatient << "Ivanov"
                                             << "Ivanov|24.03.05 14.07";
    // An empty patient name takes its "|" with it, so the sheet name does not start with a
    // separator.
    QTest::newRow("no patient") << started << 1 << byPatient << "" << "24.03.05 14.07";
    QTest::newRow("time only") << started << 2 << byTime << "Ivanov" << "24.03.05 14.07|" + mark2;
    QTest::newRow("no time in the name") << "rec.1.2.edf" << 1 << byTime << "" << "00.00.00 00.00";
    // Counted without the ".edf" suffix this name has four ".", one fewer than needed, so the date
    // and time fall back to zeros.
    QTest::newRow("time without milliseconds") << "2024.03.05-14.07.09.edf" << 1 << byTime << ""
                                               << "00.00.00 00.00";
    // Characters a sheet name cannot hold become "_".
    QTest::newRow("patient with [/:]") << "rec.edf" << 1 << byPatient << "A/B:C[1]"
                                       << "A_B_C_1_|00.00.00 00.00";
    // A long name gives way at its end so the segment stays told apart.
    const QString longName = QString(40, 'r');
    // 27 characters of the name, the "|" and the three characters of the mark make exactly 31.
    // Without a mark, in the next case, the name itself gets all 31.
    QTest::newRow("long file name keeps the segment")
        << longName + ".edf" << 2 << byName << "" << QString(27, 'r') + "|" + mark2;
    QTest::newRow("long file name, single segment")
        << longName + ".edf" << 1 << byName << "" << QString(31, 'r');
}

void tst_ExperimentExport::xlsxSheetNames()
{
    QFETCH(QString, fileName);
    QFETCH(int, segmentCount);
    QFETCH(int, format);
    QFETCH(QString, patient);
    QFETCH(QString, sheetName);

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath(fileName), false);
    // Makes the last segment the current one: index 1 of two gives the mark 2, and a single
    // segment gives no mark.
    setSegments(experiment, segmentCount, segmentCount - 1);
    experiment.setPatientName(patient);

    XlsxDocument doc;
    experiment.toXlsx(&doc, KavrolinthCommon::ExportListNameFormat(format));
    QCOMPARE(doc.sheetNames(), QStringList{sheetName});
    // The name was compared above, so this line checks that the expected names in the table
    // respect the limit themselves.
    QVERIFY(sheetName.size() <= XlsxDocument::MaxSheetNameLength);
}

// Two segments whose names coincide each keep a sheet of their own, and the
// second one's cells go to its own sheet.
void tst_ExperimentExport::xlsxSheetNamesUnique()
{
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::MS;
    // Two records can share a file name just in different directories. The directory is no part of
    // the sheet name, so both ask for "rec".
    QVERIFY(QDir(m_dir.path()).mkpath("other"));
    ScriptedMessageBoxes boxes;
    Experiment first(m_dir.filePath("rec.edf"), false);
    setSegments(first, 1, 0);
    setIntervals(first, {800});
    Experiment second(m_dir.filePath("other/rec.edf"), false);
    setSegments(second, 1, 0);
    setIntervals(second, {900});

    XlsxDocument doc;
    first.toXlsx(&doc, KavrolinthCommon::ExportList_Filename);
    second.toXlsx(&doc, KavrolinthCommon::ExportList_Filename);
    QCOMPARE(doc.sheetNames(), (QStringList{"rec", "rec (2)"}));
    // The current sheet has to be the new one after each export; otherwise the second segment's
    // cells would overwrite those of the first.
    QCOMPARE(doc.currentWorksheet()->name(), QStringLiteral("rec (2)"));
    // Row 2, column 2 is the first interval, which differs between the two segments and so tells
    // whose cells a sheet holds.
    QCOMPARE(doc.sheet("rec")->read(2, 2).toInt(), 800);
    QCOMPARE(doc.sheet("rec (2)")->read(2, 2).toInt(), 900);
}

// A record on disk is dated by its file's creation, not by its name, where
// the file system keeps that time.
void tst_ExperimentExport::sheetTimeOfExistingRecord()
{
    const QString path = m_dir.filePath("2024.03.05-14.07.09.123.edf");
    QFile file(path);
    // An empty file is enough, as the test needs its creation time and not its contents. It has to
    // exist before the time is asked for.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ScriptedMessageBoxes boxes;
    Experiment experiment(path, false);
    // The result is invalid on file systems that do not keep a creation time. In that case the
    // expected text is the time in the file name, the same as for a record that does not exist.
    const QDateTime born = QFileInfo(path).fileTime(QFileDevice::FileBirthTime);
    const QString expected = born.isValid() ? born.toString("yy.MM.dd hh.mm") : "24.03.05 14.07";
    QCOMPARE(experiment.recordTimeText(), expected);
}

void tst_ExperimentExport::bandRangesXlsx()
{
    const QList<SpectrumBand> bands = {{"VLF", {0.0033, 0.04}}, {"HF", {0.15, 0.4}}};
    const QString hz = QCoreApplication::translate("Generic", "Hz");
    XlsxDocument doc;
    doc.addSheet("S");
    // Where a segment's sheet takes them: from D34 in D:F.
    RRExport::writeBandRangesXlsx(&doc, bands, 32, 4);
    // Two rows per band, lower limit first, with the name, the value and the unit side by side.
    const QList<QList<QVariant>> rows = {{"[VLFmin]", 0.0033, hz}, {"[VLFmax]", 0.04, hz},
                                         {"[HFmin]", 0.15, hz}, {"[HFmax]", 0.4, hz}};
    // The call passes row 32 and the first cell is in row 34, so two rows stay free above the
    // bands. Two bands take four rows, 34 to 37, in columns 4 to 6.
    QCOMPARE(doc.dimension(), XlsxCellRange(34, 4, 37, 6));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(doc.read(34 + r, 4 + c), rows[r][c]);
    }
    // The limits have to be stored as numbers, not as text, so that a spreadsheet can calculate
    // with them.
    QCOMPARE(doc.read(34, 5).typeId(), int(QMetaType::Double));
}

void tst_ExperimentExport::definitionsSheet()
{
    const QList<SpectrumBand> bands = {{"VLF", {0.0033, 0.04}}, {"HF", {0.15, 0.4}}};
    XlsxDocument doc;
    // Several segments: no analysis is open and there is nothing to define.
    RRExport::addDefinitionsSheet(&doc, "Definitions", bands, nullptr);
    // Unlike the text version, which still lists the bands, the workbook gets no sheet at all
    // without an open analysis.
    QCOMPARE(doc.sheetNames(), QStringList());

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("rec.edf"), false);
    experiment.calcResults = {{"HR", "Heart rate", "bpm", 75.0f, true},
                              {"SDNN", "Deviation", "ms", kNaN, false}};
    doc.addSheet("rec");
    RRExport::addDefinitionsSheet(&doc, "Definitions", bands, &experiment);
    QCOMPARE(doc.sheetNames(), (QStringList{"rec", "Definitions"}));
    QCOMPARE(doc.currentWorksheet()->name(), QStringLiteral("Definitions"));
    // Indicators come first and bands after them, the reverse of the text version, and a band
    // takes a single row with both of its names in the first column.
    const QList<QStringList> rows = {{"HR", "Heart rate"}, {"SDNN", "Deviation"},
                                     {"[VLFmin], [VLFmax]", RRExport::bandDescription("VLF")},
                                     {"[HFmin], [HFmax]", RRExport::bandDescription("HF")}};
    // Two indicators and two bands give four rows of two columns, with no header row above them.
    QCOMPARE(doc.dimension(), XlsxCellRange(1, 1, 4, 2));
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(doc.read(r + 1, 1).toString(), rows[r][0]);
        QCOMPARE(doc.read(r + 1, 2).toString(), rows[r][1]);
    }
    QVERIFY(doc.currentWorksheet()->columnWidth(1) != XlsxWorksheet::DefaultColumnWidth);
}

void tst_ExperimentExport::definitionsFiles_data()
{
    QTest::addColumn<bool>("analysisOpen");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("descriptions");

    QTest::newRow("several segments") << false << QStringList() << QStringList();
    // A description that is not ASCII goes out as UTF-8 in both files.
    QTest::newRow("one segment") << true << QStringList{"HR", "SDNN"}
                                 << QStringList{"Частота пульса", "Deviation"};
    // An open analysis without indicators is not the same as no analysis: the workbook still gets
    // its definitions sheet, holding the two bands.
    QTest::newRow("no indicators") << true << QStringList() << QStringList();
}

// The definitions as they reach the disk: the CSV file to the byte, and the
// workbook's sheet as an independent reader finds it (text cells in the
// general format, fitted columns).
void tst_ExperimentExport::definitionsFiles()
{
    QFETCH(bool, analysisOpen);
    QFETCH(QStringList, names);
    QFETCH(QStringList, descriptions);
    const QList<SpectrumBand> bands = {{"VLF", {0.0033, 0.04}}, {"HF", {0.15, 0.4}}};

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("rec.edf"), false);
    for (int i = 0; i < names.size(); ++i)
        experiment.calcResults.append({names[i], descriptions[i], "ms", 1.0f, false});
    // A null pointer is how RRExport is told that no analysis is open.
    const Experiment *analysis = analysisOpen ? &experiment : nullptr;

    QString csv = "Overall\r\n";
    RRExport::appendDefinitionsCsv(csv, bands, analysis);
    const QString csvPath = m_dir.filePath("definitions.csv");
    QVERIFY(RRExport::writeCsvFile(csvPath, csv));
    const QByteArray hz = QCoreApplication::translate("Generic", "Hz").toUtf8();
    const QByteArray vlf = RRExport::bandDescription("VLF").toUtf8();
    const QByteArray hf = RRExport::bandDescription("HF").toUtf8();
    // The file starts with the UTF-8 byte order mark. The last hex escape ends at the "O" because
    // that is no hex digit; a text starting with a letter from A to F would be read as part of the
    // escape and would have to go into a string literal of its own.
    QByteArray expectedCsv = "\xEF\xBB\xBFOverall\r\n\r\n"
                             "[VLFmin];0.0033;" + hz + ";[VLFmax];0.04;" + hz + ";" + vlf + "\r\n"
                             "[HFmin];0.15;" + hz + ";[HFmax];0.4;" + hz + ";" + hf + "\r\n"
                             "\r\n\r\n";
    for (int i = 0; i < names.size(); ++i)
        expectedCsv += names[i].toUtf8() + ";" + descriptions[i].toUtf8() + "\r\n";
    expectedCsv += "\r\n";
    QCOMPARE(readAll(csvPath), expectedCsv);

    XlsxDocument doc;
    // Gives the workbook a sheet that does not depend on the analysis, so there is something to
    // save when no definitions sheet is added, and the definitions come second when one is.
    doc.addSheet("rec");
    doc.write(1, 1, 800);
    RRExport::addDefinitionsSheet(&doc, "Definitions", bands, analysis);
    if (!xlsxtest::readerAvailable())
        QSKIP("python3 with openpyxl is not installed; the saved file is not read back");
    const QString xlsxPath = m_dir.filePath("definitions.xlsx");
    QVERIFY2(doc.saveAs(xlsxPath), qPrintable(doc.errorString()));
    QJsonObject workbook;
    QString error;
    QVERIFY2(xlsxtest::readBack(xlsxPath, &workbook, &error), qPrintable(error));
    const QJsonArray sheets = workbook.value("sheets").toArray();
    QCOMPARE(sheets.size(), analysisOpen ? 2 : 1);
    // The index counts from 0, so the last sheet has to be the one that opens: the definitions
    // where they exist, otherwise "rec".
    QCOMPARE(workbook.value("active").toInt(), sheets.size() - 1);
    if (!analysisOpen)
        return;
    const QJsonObject sheet = sheets.at(1).toObject();
    QCOMPARE(sheet.value("name").toString(), QStringLiteral("Definitions"));
    QStringList column1 = names;
    QStringList column2 = descriptions;
    column1 << "[VLFmin], [VLFmax]" << "[HFmin], [HFmax]";
    column2 << RRExport::bandDescription("VLF") << RRExport::bandDescription("HF");
    const QJsonObject cells = sheet.value("cells").toObject();
    // Two cells per row and no others, so a header or a stray cell would be noticed.
    QCOMPARE(cells.size(), 2 * column1.size());
    for (int r = 0; r < column1.size(); ++r) {
        for (const auto &[column, text] : {std::pair{"A", column1[r]}, std::pair{"B", column2[r]}}) {
            const QString name = column + QString::number(r + 1);
            const QJsonObject cell = cells.value(name).toObject();
            QVERIFY2(cell.value("type").toString() == "s", qPrintable(name));
            QVERIFY2(cell.value("format").toString() == "General", qPrintable(name));
            QCOMPARE(cell.value("value").toString(), text);
        }
    }
    // Lists the columns with a width of their own, so both were fitted and no other column was
    // touched. The keys of a QJsonObject come out sorted.
    QCOMPARE(sheet.value("widths").toObject().keys(), (QStringList{"A", "B"}));
}

void tst_ExperimentExport::itemOrder_data()
{
    QTest::addColumn<QString>("firstPath");
    QTest::addColumn<int>("firstSegment");
    QTest::addColumn<QString>("secondPath");
    QTest::addColumn<int>("secondSegment");
    QTest::addColumn<bool>("less");

    QTest::newRow("by segment") << "/r/a.edf" << 1 << "/r/a.edf" << 2 << true;
    // An item is not less than itself. Sorting functions such as std::sort need this from a
    // comparison.
    QTest::newRow("same item") << "/r/a.edf" << 1 << "/r/a.edf" << 1 << false;
    // The index is compared as text.
    QTest::newRow("10 before 2") << "/r/a.edf" << 10 << "/r/a.edf" << 2 << true;
    // The previous case turned round: "1" sorts before "2" as a character, so segment 10 stays
    // ahead of segment 2 whichever is passed first.
    QTest::newRow("2 after 10") << "/r/a.edf" << 2 << "/r/a.edf" << 10 << false;
    // The path decides before the segment, so segment 5 of one record comes ahead of segment 0 of
    // the next.
    QTest::newRow("record first") << "/r/a.edf" << 5 << "/r/b.edf" << 0 << true;
    // Upper-case letters have lower codes than lower-case ones, so "B" sorts before "a".
    QTest::newRow("case-sensitive") << "/r/B.edf" << 0 << "/r/a.edf" << 0 << true;
}

void tst_ExperimentExport::itemOrder()
{
    QFETCH(QString, firstPath);
    QFETCH(int, firstSegment);
    QFETCH(QString, secondPath);
    QFETCH(int, secondSegment);
    QFETCH(bool, less);
    QCOMPARE(RRExport::itemOrderLess({firstPath, firstSegment}, {secondPath, secondSegment}), less);
}

void tst_ExperimentExport::filesReplacedWhole_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::newRow("csv") << false;
    QTest::newRow("xlsx") << true;
}

// A written file is whole; a write that fails reports it and leaves the file
// that was there as it was, with nothing left beside it.
void tst_ExperimentExport::filesReplacedWhole()
{
    QFETCH(bool, workbook);
    // A directory of its own, because the check at the end expects exactly one file in it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(workbook ? "rr.xlsx" : "rr.csv");
    const QString text = QStringLiteral("Иванов;800\r\n");

    // Writes the same path in either format; the number of copies sets the size, so one call can
    // fit under the limit and another cannot.
    const auto write = [&](int copies, QString *error) {
        if (!workbook)
            return RRExport::writeCsvFile(path, text.repeated(copies), error);
        XlsxDocument doc;
        // The row number makes each text different, so the workbook cannot shrink to one shared
        // text and has to grow with the number of rows.
        for (int row = 1; row <= copies; ++row)
            doc.write(row, 1, text + QString::number(row));
        // Saved first and asked for the error afterwards, because the text belongs to the save
        // that has just run.
        const bool saved = doc.saveAs(path);
        *error = doc.errorString();
        return saved;
    };
    QString error = "stale";
    QVERIFY2(write(1, &error), qPrintable(error));
    // The bytes of the good file, kept for the comparison after the failed write.
    const QByteArray old = readAll(path);
    if (!workbook)
        QCOMPARE(old, "\xEF\xBB\xBF" + text.toUtf8());
    {
        // Leaves room for 100 bytes more than the first file. The text file has 3 bytes of mark
        // and 18 of text, so its limit is 121 bytes, while 20000 copies need about 360,000. The
        // limit object lives in this block alone, so the checks below run after it is gone.
        kavtest::FileSizeLimit limit(rlim_t(old.size() + 100));
        if (!limit.active())
            QSKIP("the file size limit cannot be lowered here");
        QVERIFY(!write(20000, &error));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(readAll(path), old);
    // Hidden files are listed too, so a temporary file left behind by the failed write would be
    // found whatever its name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

void tst_ExperimentExport::catalogue_data()
{
    // The key as the code passes it to the translation, which need not be readable text: "RR_TS"
    // becomes "T, ms".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("segment letter") << "О" << "S" << "О";
    QTest::newRow("time stamps") << "RR_TS" << "T, ms" << "T, мс";
    QTest::newRow("intervals") << "RR_raw" << "RR, ms" << "RR, мс";
    QTest::newRow("indicators") << "params" << "Param" << "Параметр";
    QTest::newRow("histogram counts") << "values" << "values" << "значения";
    QTest::newRow("interval chart") << "Intervallogramm" << "Intervalogram" << "Интервалограмма";
}

void tst_ExperimentExport::catalogue()
{
    QFETCH(QString, text);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    // Compares with fixed texts in a named language. The other tests build their expected texts
    // through the same lookup as the exports, so a missing translation would go unnoticed there
    // and shows up here.
    QCOMPARE(LanguageContext::translate("Experiment", text, "en_US"), english);
    QCOMPARE(LanguageContext::translate("Experiment", text, "ru_RU"), russian);
}

QTEST_MAIN(tst_ExperimentExport)
#include "tst_ExperimentExport.moc"
