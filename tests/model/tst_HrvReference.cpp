// The indicators against an independent computation from textbook
// definitions (tests/model/hrv_reference.py, numpy), on a seeded synthetic
// series and on the R peaks of a real ECG. Skipped where Python or numpy is
// missing.
#include <QtTest>

#include "HrvIndicators.h"
#include "RRSeries.h"
#include "RRSpectrum.h"
#include "SpectrumAnalyzer.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

// QtTest calls initTestCase() once, before the data rows, so m_python is set by the time the
// comparison starts the interpreter. A skip there also skips the comparison.
class tst_HrvReference : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void agreesWithTextbookDefinitions_data();
    void agreesWithTextbookDefinitions();

private:
    QString m_python;
};

namespace {

// Relative, not absolute, so one limit serves indices of very different size: a mean of 800 ms may
// be off by 8e-7 ms, a ratio of 0.05 by 5e-11.
constexpr double kRelative = 1e-9;

QList<int> toInts(const QJsonArray &array)
{
    QList<int> values;
    for (const QJsonValue &value : array)
        values.append(value.toInt());
    return values;
}

// Takes the second semicolon-separated field of each line after the header. A file that can't be
// opened gives an empty list, which the caller's size check turns into a failure.
QList<double> beatTimes(const QString &path)
{
    QList<double> times;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return times;
    file.readLine(); // header
    while (!file.atEnd()) {
        // Trimming removes the line end, and a blank line then splits into a single empty field,
        // which the size test drops.
        const QList<QByteArray> fields = file.readLine().trimmed().split(';');
        if (fields.size() >= 2)
            times.append(QString::fromLatin1(fields.at(1)).toDouble());
    }
    return times;
}

// With a reference of 0 the allowance is 0 too, so only an exact 0 agrees. A NaN on either side
// makes the comparison false and so fails the test.
bool agrees(double ours, double reference)
{
    return std::abs(ours - reference) <= kRelative * std::abs(reference);
}

} // namespace

void tst_HrvReference::initTestCase()
{
    // The system interpreter, where Debian installs numpy.
    m_python = QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                     : QStandardPaths::findExecutable("python3");
    if (m_python.isEmpty())
        QSKIP("no python3");
}

void tst_HrvReference::agreesWithTextbookDefinitions_data()
{
    // The arguments go to the script unchanged, after its path. When fromPeaks is true, the second
    // one must be the beats file, because the test reads that file itself.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fromPeaks");
    QTest::newRow("synthetic series") << QStringList{"synthetic", "40", "300"} << false;
    QTest::newRow("MIT-BIH record 100")
        << QStringList{"beats", kavtest::sharedDataPath("ecg/mitdb-100.beats.csv")} << true;
}

void tst_HrvReference::agreesWithTextbookDefinitions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fromPeaks);

    QProcess process;
    process.start(m_python, QStringList{HRV_REFERENCE_SCRIPT} + arguments);
    // False after a minute without an end, and also when the interpreter could not be started.
    QVERIFY(process.waitForFinished(60000));
    // Tested ahead of the general exit check, which would otherwise report the missing numpy as a
    // failure.
    if (process.exitCode() == 77)
        QSKIP("numpy is not installed");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
    // Output that is not valid JSON yields an empty object, hence no intervals, and the size check
    // below fails.
    const QJsonObject reference = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QList<int> referenceIntervals = toInts(reference.value("intervals").toArray());
    QVERIFY(referenceIntervals.size() >= 300);

    QList<int> rrValid = referenceIntervals;
    if (fromPeaks) {
        // Our own series from the same peaks must be the one the reference accepted.
        const QList<double> peaks = beatTimes(arguments.at(1));
        QVERIFY(peaks.size() > 2);
        rrValid = RRSeries::fromPeaks(peaks, KavrolinthCommon::MS).rrValid;
        QCOMPARE(rrValid, referenceIntervals);
    }

    SpectrumAnalyzer analyzer;
    // The analyzer is prepared once and then shared by all windows.
    RRSpectrum::prepareAnalyzer(analyzer);
    const QList<SpectrumBand> bands = KavrolinthCommon::defaultBands(KavrolinthCommon::Human);
    const QJsonArray windows = reference.value("windows").toArray();
    // Without this an empty list would skip the loop and pass with nothing compared.
    QVERIFY(!windows.isEmpty());
    for (const QJsonValue &entry : windows) {
        const int offset = entry.toObject().value("offset").toInt();
        const QJsonObject textbook = entry.toObject().value("indices").toObject();
        const HrvIndicators::Results results =
            HrvIndicators::calculate(rrValid, offset, KavrolinthCommon::Human, bands, true, analyzer);
        const HrvIndicators::TimeDomain &td = results.timeDomain;
        // The window's interval count. A window of 300 intervals has 299 differences, so 30 large
        // ones are 30/300 for us and 30/299 in the textbook, and the factor 300/299 turns the
        // first into the second.
        const double k = double(RRSeries::window(rrValid, offset).size());
        // Our pNNx divides by the number of intervals, the textbook by the
        // number of differences.
        const double toTextbookPnn = k / (k - 1);
        const QList<std::pair<const char *, double>> compared = {
            {"mean", td.mean},
            {"hr", td.heartRate},
            {"sdnn", td.sdnn},
            {"rmssd", td.rmssd},
            {"cv", td.cv},
            {"pnn3", td.pnn3 * toTextbookPnn},
            {"pnn5", td.pnn5 * toTextbookPnn},
            {"pnn10", td.pnn10 * toTextbookPnn},
        };
        for (const auto &[name, ours] : compared) {
            // A key absent from the reference reads as 0, so a nonzero index of ours fails instead
            // of being passed over.
            const double expected = textbook.value(name).toDouble();
            // Seventeen significant digits tell any two doubles apart, so a mismatch near the
            // tolerance is visible in the message.
            QVERIFY2(agrees(ours, expected),
                     qPrintable(QString("window at %1, %2: %3 instead of %4")
                                    .arg(offset)
                                    .arg(name)
                                    .arg(ours, 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
        // The histogram indices use 1 ms classes, a count for AMo and
        // trimmed edges, so they are set beside the textbook's 50 ms classes
        // for the record only.
        const QJsonObject baevsky = textbook.value("baevsky").toObject();
        const HrvIndicators::HistogramIndices &hi = results.histogramIndices;
        qInfo("window at %d: Mo %d / %.0f ms, AMo %d of %d / %.1f %%, VR %d / MxDMn %.0f ms, "
              "TI %.2f / SI %.2f",
              offset, hi.mo, baevsky.value("mo").toDouble(), hi.amo, int(k),
              baevsky.value("amo").toDouble(), hi.variableRange, baevsky.value("mxdmn").toDouble(),
              hi.tensionIndex, baevsky.value("si").toDouble());
    }
}

QTEST_GUILESS_MAIN(tst_HrvReference)
#include "tst_HrvReference.moc"
