#include <QtTest>

#include "Experiment.h"
#include "LanguageContext.h"
#include "RRExport.h"
#include "ScriptedMessageBoxes.h"

#include <QTemporaryDir>

#include <cmath>
#include <limits>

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
    void csvSegmentMarkAndBaseName_data();
    void csvSegmentMarkAndBaseName();
    void definitionsCsv();

private:
    QTemporaryDir m_dir;
};

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

QString tr(const char *text)
{
    return QCoreApplication::translate("Experiment", text);
}

} // namespace

void tst_ExperimentExport::initTestCase()
{
    LanguageContext::UseFilesInRootDir = false;
    QVERIFY(m_dir.isValid());
}

void tst_ExperimentExport::cleanup()
{
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::BPM;
}

void tst_ExperimentExport::csvTable_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QList<float>>("rhythmogram");
    QTest::addColumn<QStringList>("intervalCells"); // time stamp and value per row

    // A rejected interval gets no row and adds nothing to the time stamps;
    // values are rounded while the time stamps are truncated after every sum.
    QTest::newRow("ms") << int(KavrolinthCommon::MS)
                        << QList<float>{800.0f, -1500.0f, 812.6f, 790.4f}
                        << QStringList{"0;800", "800;813", "1612;790"};
    // In BPM the intervals are still written in milliseconds.
    QTest::newRow("bpm") << int(KavrolinthCommon::BPM)
                         << QList<float>{75.0f, -40.0f, 80.0f, 70.0f}
                         << QStringList{"0;800", "800;750", "1550;857"};
}

void tst_ExperimentExport::csvTable()
{
    QFETCH(int, unit);
    QFETCH(QList<float>, rhythmogram);
    QFETCH(QStringList, intervalCells);
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::DimensionRR(unit);

    ScriptedMessageBoxes boxes; // the missing record's "No channels!"
    Experiment experiment(m_dir.filePath("Ivanov 01.edf"), false);
    experiment.segments = {{"A", 0}};
    experiment.rhythmogram = rhythmogram;
    experiment.calcResults = {{"HR", "Heart rate", "bpm", 75.123f, true},
                              {"SDNN", "Deviation", "ms", kNaN, false},
                              {"RMSSD", "Successive differences", "ms", 12.5f, false}};
    experiment.histogram = {{800, 2}, {790, 1}};
    experiment.rrSpectrumFrequencies = {0.0f, 0.0039f, 0.0078f};
    experiment.rrSpectrum = {1.5f, kNaN, 2.25f};

    const QString unitName = unit == KavrolinthCommon::MS ? "MS" : "BPM";
    const QString expected =
        "Ivanov 01\r\n"
        + tr("RR_TS") + ";" + tr("RR_raw") + ";;" + tr("params") + ";;;;" + tr("Deviation")
        + ";;;" + tr("Spectrum") + ";;\r\n"
        + intervalCells[0] + ";;HR;75.12;bpm;;"
        + QCoreApplication::translate("DimensionRR", unitName.toLatin1()) + ";" + tr("values")
        + ";;" + tr("Frequency") + ";" + tr("Values") + ";\r\n"
        + intervalCells[1] + ";;RMSSD;12.50;ms;;790;1;;0.0000;1.50;\r\n"
        + intervalCells[2] + ";;;;;;800;2;;0.0078;2.25;\r\n"
        // Four rows beyond the longest column, written as separators only.
        + ";;;;;;;;;;;;\r\n;;;;;;;;;;;;\r\n;;;;;;;;;;;;\r\n;;;;;;;;;;;;\r\n";
    QCOMPARE(experiment.toCsvTable(";", "\r\n"), expected);
}

void tst_ExperimentExport::csvSegmentMarkAndBaseName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("segmentCount");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("title");

    const QString mark = " " + tr("О");
    QTest::newRow("single segment") << "rec.edf" << 1 << 0 << "rec";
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
    experiment.segments.clear();
    for (int i = 0; i < segmentCount; ++i)
        experiment.segments.append({QString::number(i), i * 10});
    experiment.currentSegment = current;
    const QString text = experiment.toCsvTable(",", "\n");
    QCOMPARE(text.section('\n', 0, 0), title);
    // Nothing but the header rows and the four spare rows.
    QCOMPARE(text.count('\n'), 1 + 4);
}

void tst_ExperimentExport::definitionsCsv()
{
    const QList<SpectrumBand> bands = {{"VLF", {0.0033, 0.04}}, {"HF", {0.15, 0.4}}};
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
    QCOMPARE(csv, "Overall\r\n\r\n" + bandLines + "\r\n\r\n\r\n");

    ScriptedMessageBoxes boxes;
    Experiment experiment(m_dir.filePath("rec.edf"), false);
    experiment.calcResults = {{"HR", "Heart rate", "bpm", 75.0f, true},
                              {"SDNN", "Deviation", "ms", kNaN, false}};
    csv.clear();
    RRExport::appendDefinitionsCsv(csv, bands, &experiment);
    QCOMPARE(csv, "\r\n" + bandLines + "\r\n\r\nHR;Heart rate\r\nSDNN;Deviation\r\n\r\n");
    QCOMPARE(RRExport::bandDescription("VLF"),
             QCoreApplication::translate("Generic", "HumanVLFDescription"));
}

QTEST_MAIN(tst_ExperimentExport)
#include "tst_ExperimentExport.moc"
