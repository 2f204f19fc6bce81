/*
 * Checks the heart-rate-variability indicators computed from lists of beat-to-beat intervals in
 * milliseconds. Short lists are worked out by hand; long ones follow a sine, so the place of their
 * spectrum's peak is known beforehand. Results come as rows in a fixed order, and a test finds a
 * value by the index of its kind in humanOrder or rowOrder. The calculations share one
 * SpectrumAnalyzer, which initTestCase must prepare before the first of them. The last tests need
 * no calculation: they compare the texts in two languages and the formatting of single values.
 */
#include <QtTest>

#include "HrvIndicators.h"
#include "LanguageContext.h"
#include "RRSpectrum.h"
#include "SpectrumAnalyzer.h"

#include <cmath>
#include <limits>
#include <numbers>

using CalcType = HrvIndicators::CalcType;
using Expected = QMap<int, double>; // CalcType -> value; NaN for "not a number"

class tst_HrvIndicators : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void workedWindows_data();
    void workedWindows();
    void rowsFollowTheTemplate_data();
    void rowsFollowTheTemplate();
    void windowOfAtMost300FromTheOffset();
    void emptyAndShortWindowsLeaveNothingBehind();
    void smoothingChangesOnlyTheSpectrum();
    void spectrumShowsTheModulation_data();
    void spectrumShowsTheModulation();
    void squaresBeyondTheIntRange();
    void texts_data();
    void texts();
    void valueText_data();
    void valueText();

private:
    HrvIndicators::Results calculate(const QList<int> &rrValid, int offset,
                                     KavrolinthCommon::ECGProcessingTemplate t = KavrolinthCommon::Human,
                                     bool smoothing = true);

    // Kept for the whole run, so anything a calculation leaves in it could reach the next one.
    SpectrumAnalyzer m_analyzer;
};

namespace {

// The 26 rows in the order the calculation must give them. The spectral kinds start at TP, index
// 17; smoothingChangesOnlyTheSpectrum relies on this split.
const QList<CalcType> humanOrder = {
    HrvIndicators::HeartRate, HrvIndicators::RRNN, HrvIndicators::SDNN, HrvIndicators::RMSSD,
    HrvIndicators::pNN3, HrvIndicators::pNN5, HrvIndicators::pNN10, HrvIndicators::CV,
    HrvIndicators::Mo, HrvIndicators::AMo, HrvIndicators::Min, HrvIndicators::Max,
    HrvIndicators::VariableRange, HrvIndicators::TensionIndex, HrvIndicators::VegBalanceIndex,
    HrvIndicators::VegRhythmIndex, HrvIndicators::AdaptProcRegIndex, HrvIndicators::TP,
    HrvIndicators::HF, HrvIndicators::LF, HrvIndicators::VLF, HrvIndicators::HF_percent,
    HrvIndicators::LF_percent, HrvIndicators::VLF_percent, HrvIndicators::LFtoHF, HrvIndicators::IC};

// The rodent tension index takes the place of the human one, at index 13, so the other rows keep
// their positions.
QList<CalcType> rowOrder(KavrolinthCommon::ECGProcessingTemplate t)
{
    QList<CalcType> order = humanOrder;
    if (t == KavrolinthCommon::Rodent)
        order[order.indexOf(HrvIndicators::TensionIndex)] = HrvIndicators::TensionIndexRodent;
    return order;
}

const QList<SpectrumBand> &humanBands()
{
    // Static, so the reference returned stays valid after the call.
    static const QList<SpectrumBand> bands = KavrolinthCommon::defaultBands(KavrolinthCommon::Human);
    return bands;
}

// Intervals whose length follows a sine of the given frequency in time.
QList<int> modulatedIntervals(int count, double baseMs, double depthMs, double hz)
{
    QList<int> intervals;
    // Time in milliseconds since the first interval, as the sum of the intervals so far. The sine
    // is taken at this time, not at the index, which makes hz a true frequency. With 800, 40 and
    // 0.1 the list starts 800, 819, 834.
    double t = 0;
    for (int i = 0; i < count; ++i) {
        const int interval = int(std::lround(baseMs + depthMs * std::sin(2 * std::numbers::pi * hz * t / 1000)));
        intervals.append(interval);
        t += interval;
    }
    return intervals;
}

bool closeTo(double actual, double expected, double relative)
{
    // NaN equals nothing, itself included, so it needs its own test. A NaN where a number is
    // expected fails below, as the comparison is false.
    if (std::isnan(expected))
        return std::isnan(actual);
    // The tolerance grows with the expected value: at 1e-6 it is 0.00081 for 810. The floor of
    // 1e-12 keeps the bound above zero when 0 is expected.
    return std::abs(actual - expected) <= relative * std::max(std::abs(expected), 1e-12);
}

QByteArray valueMessage(CalcType type, double actual, double expected)
{
    return QByteArray(QMetaEnum::fromType<CalcType>().valueToKey(type)) + ": "
        + QByteArray::number(actual, 'g', 9) + " instead of " + QByteArray::number(expected, 'g', 9);
}

} // namespace

void tst_HrvIndicators::initTestCase()
{
    RRSpectrum::prepareAnalyzer(m_analyzer);
}

HrvIndicators::Results tst_HrvIndicators::calculate(const QList<int> &rrValid, int offset,
                                                    KavrolinthCommon::ECGProcessingTemplate t,
                                                    bool smoothing)
{
    return HrvIndicators::calculate(rrValid, offset, t, KavrolinthCommon::defaultBands(t),
                                    smoothing, m_analyzer);
}

// Expected values are worked by hand. For 800, 810, 790, 800 the heart rate is 60000 / 800 = 75.
// SDNN divides the sum of squares, 200, by 3, one less than the count; RMSSD divides 100 + 400 +
// 100 by the 3 differences. The pNN kinds divide by the 4 intervals instead: three differences
// exceed 5 ms, which gives 75, and only the 20 exceeds 10 ms, which gives 25, as a difference
// equal to the limit does not count.
void tst_HrvIndicators::workedWindows_data()
{
    QTest::addColumn<QList<int>>("window");
    QTest::addColumn<int>("templateValue");
    QTest::addColumn<Expected>("expected");

    const int human = KavrolinthCommon::Human;
    const int rodent = KavrolinthCommon::Rodent;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Mean 800, deviations 0, 10, -10, 0; differences 10, -20, 10. The
    // histogram keeps one bin only (790 and 810 are sparse), so its indices are 0.
    QTest::newRow("time domain")
        << QList<int>{800, 810, 790, 800} << human
        << Expected{{HrvIndicators::RRNN, 800}, {HrvIndicators::HeartRate, 75},
                    {HrvIndicators::SDNN, std::sqrt(200.0 / 3)}, {HrvIndicators::RMSSD, std::sqrt(200.0)},
                    {HrvIndicators::pNN3, 75}, {HrvIndicators::pNN5, 75}, {HrvIndicators::pNN10, 25},
                    {HrvIndicators::CV, std::sqrt(200.0 / 3) / 8}, {HrvIndicators::Mo, 0},
                    {HrvIndicators::AMo, 0}, {HrvIndicators::VariableRange, 0},
                    {HrvIndicators::TensionIndex, 0}};
    // 800 and 820 occur twice and 810 three times, so all bins stay: mode 810, its count 3, range
    // 820 - 800 = 20.
    const QList<int> histogramWindow = {800, 800, 810, 810, 810, 820, 820};
    // AMo is the plain count, not a share of the seven. The tension index 3e6 / 32400 is about
    // 92.6; the balance index is 3 / 20 = 0.15.
    QTest::newRow("histogram, human")
        << histogramWindow << human
        << Expected{{HrvIndicators::Mo, 810}, {HrvIndicators::AMo, 3}, {HrvIndicators::Min, 800},
                    {HrvIndicators::Max, 820}, {HrvIndicators::VariableRange, 20},
                    {HrvIndicators::TensionIndex, 3e6 / (2 * 20 * 810)},
                    {HrvIndicators::VegBalanceIndex, 0.15},
                    {HrvIndicators::VegRhythmIndex, 1.0 / (20 * 810)},
                    {HrvIndicators::AdaptProcRegIndex, 3.0 / 810}};
    // Same histogram, other scale: the tension index is 3 / 32400 * 6.4102564 * 1000, about 0.594.
    QTest::newRow("histogram, rodent")
        << histogramWindow << rodent
        << Expected{{HrvIndicators::Mo, 810}, {HrvIndicators::AMo, 3},
                    {HrvIndicators::TensionIndexRodent, 3.0 / (2 * 20 * 810) * 6.4102564 * 1000},
                    {HrvIndicators::VegBalanceIndex, 0.15}};
    // Values that occur once are too sparse to keep, which here empties the histogram. Min and Max
    // come from it too, so they are 0 and not 790 and 820, and the indices give 0 instead of
    // dividing by zero.
    QTest::newRow("every value once")
        << QList<int>{790, 800, 805, 812, 820} << human
        << Expected{{HrvIndicators::Mo, 0}, {HrvIndicators::AMo, 0}, {HrvIndicators::Min, 0},
                    {HrvIndicators::Max, 0}, {HrvIndicators::VariableRange, 0},
                    {HrvIndicators::TensionIndex, 0}, {HrvIndicators::VegBalanceIndex, 0},
                    {HrvIndicators::VegRhythmIndex, 0}, {HrvIndicators::AdaptProcRegIndex, 0}};
    // One interval leaves no spread; two give no spectrum.
    QTest::newRow("one interval")
        << QList<int>{750} << human
        << Expected{{HrvIndicators::RRNN, 750}, {HrvIndicators::HeartRate, 80},
                    {HrvIndicators::SDNN, nan}, {HrvIndicators::RMSSD, nan}, {HrvIndicators::CV, nan},
                    {HrvIndicators::pNN3, 0}, {HrvIndicators::TP, 0}, {HrvIndicators::HF_percent, nan}};
    // The one difference of 10 counts among two intervals, hence 50. Without a spectrum LF/HF is 0
    // / 0, not a number, while IC is expected to be 0.
    QTest::newRow("two intervals")
        << QList<int>{750, 760} << human
        << Expected{{HrvIndicators::RMSSD, 10}, {HrvIndicators::pNN5, 50}, {HrvIndicators::TP, 0},
                    {HrvIndicators::LFtoHF, nan}, {HrvIndicators::IC, 0}};
    // The mean is raised to 0.0001 before it divides.
    QTest::newRow("zero mean")
        << QList<int>{0, 0, 0} << human
        << Expected{{HrvIndicators::RRNN, 0.0001}, {HrvIndicators::HeartRate, 6e8}, {HrvIndicators::CV, 0}};
}

void tst_HrvIndicators::workedWindows()
{
    QFETCH(QList<int>, window);
    QFETCH(int, templateValue);
    QFETCH(Expected, expected);
    const auto t = KavrolinthCommon::ECGProcessingTemplate(templateValue);
    const HrvIndicators::Results results = calculate(window, 0, t);
    const QList<CalcType> order = rowOrder(t);
    // The sizes must agree first, since the row found in order is used as an index into
    // calcResults.
    QCOMPARE(results.calcResults.size(), order.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const CalcType type = CalcType(it.key());
        const qsizetype row = order.indexOf(type);
        QVERIFY2(row >= 0, "no row of that kind");
        const double actual = results.calcResults.at(row).value;
        // Rows hold floats.
        QVERIFY2(closeTo(actual, it.value(), 1e-6), valueMessage(type, actual, it.value()).constData());
    }
}

void tst_HrvIndicators::rowsFollowTheTemplate_data()
{
    QTest::addColumn<int>("templateValue");
    QTest::newRow("human") << int(KavrolinthCommon::Human);
    QTest::newRow("rodent") << int(KavrolinthCommon::Rodent);
}

void tst_HrvIndicators::rowsFollowTheTemplate()
{
    QFETCH(int, templateValue);
    const auto t = KavrolinthCommon::ECGProcessingTemplate(templateValue);
    const QList<SpectrumBand> bands = KavrolinthCommon::defaultBands(t);
    // The values do not matter here: only texts and flags are compared.
    const HrvIndicators::Results results = calculate(modulatedIntervals(120, 800, 30, 0.1), 0, t);
    const QList<CalcType> order = rowOrder(t);
    QCOMPARE(results.calcResults.size(), 26);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const CalcResult &row = results.calcResults.at(i);
        QCOMPARE(row.name, HrvIndicators::calcTypeText(order.at(i), false, bands));
        QCOMPARE(row.description, HrvIndicators::calcTypeText(order.at(i), true, bands));
        QCOMPARE(row.unit, HrvIndicators::unitText(order.at(i)));
        QCOMPARE(row.isInteger, HrvIndicators::isIntegerType(order.at(i)));
    }
}

void tst_HrvIndicators::windowOfAtMost300FromTheOffset()
{
    const QList<int> first300 = modulatedIntervals(300, 800, 40, 0.1);
    const QList<int> last10 = {700, 720, 710, 700, 690, 705, 700, 720, 700, 700};
    // What follows the window must not count: intervals that would move every indicator.
    const QList<int> rrValid = first300 + QList<int>(40, 1100) + last10;

    const HrvIndicators::Results fromStart = calculate(rrValid, 0);
    const HrvIndicators::Results alone = calculate(first300, 0);
    QCOMPARE(fromStart.rrSpectrum, alone.rrSpectrum);
    for (qsizetype i = 0; i < alone.calcResults.size(); ++i)
        QCOMPARE(fromStart.calcResults.at(i).value, alone.calcResults.at(i).value);

    // Offset 340 leaves ten intervals, so the window ends with the list. Their sum is 7045, the
    // mean 704.5, and 700 occurs five times.
    const HrvIndicators::Results segment = calculate(rrValid, int(rrValid.size()) - 10);
    QCOMPARE(segment.timeDomain.mean, 704.5);
    QCOMPARE(segment.calcResults.at(humanOrder.indexOf(HrvIndicators::Mo)).value, 700.0f);
    QCOMPARE(segment.calcResults.at(humanOrder.indexOf(HrvIndicators::AMo)).value, 5.0f);
}

void tst_HrvIndicators::emptyAndShortWindowsLeaveNothingBehind()
{
    const QList<int> full = modulatedIntervals(300, 800, 40, 0.1);
    HrvIndicators::Results results = calculate(full, 0);
    QVERIFY(!results.rrSpectrum.isEmpty());

    // Nothing to analyse: nothing shown, not the last window's values.
    QVERIFY(calculate({}, 0).calcResults.isEmpty());
    // An offset equal to the list's size leaves an empty window.
    results = calculate(full, 300);
    QVERIFY(results.calcResults.isEmpty());
    QVERIFY(results.rrSpectrum.isEmpty());
    QVERIFY(results.rrSpectrumFrequencies.isEmpty());

    // Two values or fewer: the rows are there, the spectrum is all zeros.
    for (const QList<int> &window : {QList<int>{800, 820}, QList<int>{800}}) {
        // Fills the shared analyzer with a real spectrum first, so that leftovers would show among
        // the short window's zeros.
        calculate(full, 0);
        results = calculate(window, 0);
        QCOMPARE(results.calcResults.size(), 26);
        QVERIFY(!results.rrSpectrum.isEmpty());
        QCOMPARE(results.rrSpectrum.size(), results.rrSpectrumFrequencies.size());
        QCOMPARE(results.rrSpectrum, QList<float>(results.rrSpectrum.size(), 0.0f));
        QCOMPARE(results.powers.tp, 0.0);
    }

    // Intervals of 0 ms have no duration to spread them over.
    results = calculate({0, 0, 0, 0}, 0);
    // Four intervals are enough by count, but their total time is 0; unlike the short windows,
    // this gives no spectrum at all, not zeros.
    QVERIFY(results.rrSpectrum.isEmpty());
    QVERIFY(results.rrSpectrumFrequencies.isEmpty());
    QCOMPARE(results.powers.tp, 0.0);
}

void tst_HrvIndicators::smoothingChangesOnlyTheSpectrum()
{
    // 0.3 Hz lies in the HF band, so the power of the modulation falls into hf.
    const QList<int> window = modulatedIntervals(300, 800, 40, 0.3);
    const HrvIndicators::Results on = calculate(window, 0, KavrolinthCommon::Human, true);
    const HrvIndicators::Results off = calculate(window, 0, KavrolinthCommon::Human, false);
    const qsizetype firstSpectral = humanOrder.indexOf(HrvIndicators::TP);
    for (qsizetype i = 0; i < firstSpectral; ++i)
        QCOMPARE(on.calcResults.at(i).value, off.calcResults.at(i).value);
    QVERIFY(on.rrSpectrum != off.rrSpectrum);
    // The moving average damps a 0.3 Hz modulation sampled at about 1.25 Hz.
    QVERIFY(on.powers.hf < off.powers.hf / 4);
}

void tst_HrvIndicators::spectrumShowsTheModulation_data()
{
    QTest::addColumn<double>("hz");
    QTest::addColumn<bool>("lowFrequency");
    QTest::newRow("LF, 0.1 Hz") << 0.1 << true;
    QTest::newRow("HF, 0.3 Hz") << 0.3 << false;
}

void tst_HrvIndicators::spectrumShowsTheModulation()
{
    QFETCH(double, hz);
    QFETCH(bool, lowFrequency);
    // Without smoothing, which would damp the 0.3 Hz case.
    const HrvIndicators::Results results =
        calculate(modulatedIntervals(300, 800, 40, hz), 0, KavrolinthCommon::Human, false);

    // The strongest bin (the mean is removed, so not bin 0) lies at the
    // modulation's frequency.
    const QList<float> &spectrum = results.rrSpectrum;
    QCOMPARE(spectrum.size(), results.rrSpectrumFrequencies.size());
    qsizetype peak = 1;
    for (qsizetype i = 1; i < spectrum.size(); ++i) {
        if (spectrum.at(i) > spectrum.at(peak))
            peak = i;
    }
    // Frequencies run evenly from 0, so the entry at 1 is the width of a bin; the peak may be off
    // by two bins.
    const float step = results.rrSpectrumFrequencies.at(1);
    QVERIFY2(std::abs(results.rrSpectrumFrequencies.at(peak) - hz) <= 2 * step,
             QByteArray::number(results.rrSpectrumFrequencies.at(peak)).constData());

    const double lfToHf = results.calcResults.at(humanOrder.indexOf(HrvIndicators::LFtoHF)).value;
    if (lowFrequency)
        QVERIFY2(lfToHf > 10, QByteArray::number(lfToHf).constData());
    else
        QVERIFY2(lfToHf < 0.1, QByteArray::number(lfToHf).constData());
    QVERIFY(results.powers.tp >= results.powers.lf + results.powers.hf);
    // Powers are compared far more tightly than the rows, which are floats.
    QVERIFY(closeTo(results.powers.hfPercent, results.powers.hf * 100 / results.powers.tp, 1e-12));
}

void tst_HrvIndicators::squaresBeyondTheIntRange()
{
    // Intervals around 46341 ms square to both sides of 2^31: squared in int,
    // the values would wrap and smear the line over the whole spectrum.
    const double beatMs = 46341;
    // Eight intervals of 46.341 s make a period of about 371 s, or 0.0027 Hz.
    const double hz = 1000.0 / (8 * beatMs); // eight intervals per period
    // The intervals run from about 43341 to 49341. 46340 squared is 2147395600, still below 2^31 =
    // 2147483648; 46341 squared is 2147488281, already above.
    const QList<int> window = modulatedIntervals(300, beatMs, 3000, hz);
    const RRSpectrum::Result result = RRSpectrum::calculate(window, false, humanBands(), m_analyzer);

    qsizetype peak = 1;
    for (qsizetype i = 1; i < result.spectrum.size(); ++i) {
        if (result.spectrum.at(i) > result.spectrum.at(peak))
            peak = i;
    }
    QVERIFY(std::abs(result.frequencies.at(peak) - hz) <= 2 * result.step);
    double total = 0;
    double nearPeak = 0;
    for (qsizetype i = 1; i < result.spectrum.size(); ++i) {
        // Entries are amplitudes, so they are squared for power, in double.
        const double power = double(result.spectrum.at(i)) * result.spectrum.at(i);
        total += power;
        // A line spreads over neighbouring bins, so up to four on each side of the peak count as
        // part of it.
        if (std::abs(i - peak) <= 4)
            nearPeak += power;
    }
    // About 0.99 here; wrapped squares leave about 0.79.
    QVERIFY2(nearPeak > 0.95 * total, QByteArray::number(nearPeak / total).constData());
}

// The names and units stand in the order in which texts() lists the kinds.
void tst_HrvIndicators::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("hfDescription");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("en_US")
        << "en_US" << QStringList{"HR", "RRNN", "VR", "TI", "TIrod", "HF%", "LF/HF", "IC"}
        << "High frequency spectrum power (ms²) in range of 0.15-0.4 Hz"
        << QStringList{"BPM", "ms", "ms²", "%", ""};
    QTest::newRow("ru_RU")
        << "ru_RU" << QStringList{"ЧСС", "RRNN", "ВР", "ИН", "ИНгр", "HF%", "LF/HF", "IC"}
        << "Мощность высокочастотной части спектра (мс²) в диапазоне 0.15-0.4 Гц"
        << QStringList{"уд/мин", "мс", "мс²", "%", ""};
}

void tst_HrvIndicators::texts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);
    QFETCH(QString, hfDescription);
    QFETCH(QStringList, units);
    // calcTypeText and unitText take no language, so it must be set before them; the return value
    // shows that it was accepted.
    QCOMPARE(LanguageContext::setLanguage(language), language);

    const QList<SpectrumBand> &bands = humanBands();
    QStringList shownNames;
    for (CalcType type : {HrvIndicators::HeartRate, HrvIndicators::RRNN, HrvIndicators::VariableRange,
                          HrvIndicators::TensionIndex, HrvIndicators::TensionIndexRodent,
                          HrvIndicators::HF_percent, HrvIndicators::LFtoHF, HrvIndicators::IC})
        shownNames.append(HrvIndicators::calcTypeText(type, false, bands));
    QCOMPARE(shownNames, names);
    QCOMPARE(HrvIndicators::calcTypeText(HrvIndicators::HF, true, bands), hfDescription);

    QStringList shownUnits;
    for (CalcType type : {HrvIndicators::HeartRate, HrvIndicators::SDNN, HrvIndicators::TP,
                          HrvIndicators::pNN10, HrvIndicators::AMo})
        shownUnits.append(HrvIndicators::unitText(type));
    QCOMPARE(shownUnits, units);

    // The band limits come from the bands given, as the settings left them.
    QList<SpectrumBand> changed = bands;
    // Changes a copy, so the bands shared by the other tests stay as they are. x is the lower
    // limit and y the upper.
    changed[KavrolinthCommon::TPBand].range = QPointF(0.0025, 0.5);
    // The last word of the description, "Hz" or "Гц", keeps the check below valid in both
    // languages.
    const QString hertz = hfDescription.section(QLatin1Char(' '), -1);
    QVERIFY(HrvIndicators::calcTypeText(HrvIndicators::TP, true, changed).endsWith(" 0.0025-0.5 " + hertz));
    // Rows that end in no band, and a band list too short to hold one.
    QVERIFY(!HrvIndicators::calcTypeText(HrvIndicators::LF_percent, true, bands).contains("0.04"));
    // There is no band to read the limits from, yet a text must come back.
    QVERIFY(!HrvIndicators::calcTypeText(HrvIndicators::TP, true, {}).isEmpty());
    QCOMPARE(HrvIndicators::calcTypeText(CalcType(99), false, bands), QString());
}

void tst_HrvIndicators::valueText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("text");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Above 1000 the decimals are cut, not rounded: 1234.56 gives 1234.
    QTest::newRow("above 1000, rounded down") << 1234.56f << false << 2 << "1234";
    QTest::newRow("1000 keeps its decimals") << 1000.0f << false << 2 << "1000.00";
    // The float nearest to 12.345 lies slightly above it, so it rounds up.
    QTest::newRow("precision") << 12.345f << false << 2 << "12.35";
    QTest::newRow("zero") << 0.0f << false << 3 << "0.000";
    QTest::newRow("integer rounds half away from zero") << 809.5f << true << 2 << "810";
    QTest::newRow("integer below half") << 2.49f << true << 2 << "2";
    // Negative, infinite and NaN values, and those of 2^31 or more, show as a dash.
    QTest::newRow("negative") << -0.5f << false << 2 << "-";
    QTest::newRow("negative integer") << -3.0f << true << 2 << "-";
    QTest::newRow("not a number") << nan << false << 2 << "-";
    QTest::newRow("infinite") << inf << false << 2 << "-";
    QTest::newRow("2^31") << 2147483648.0f << true << 2 << "-";
    // 2^31 - 128 is the largest float below 2^31, so it is the last that fits an int.
    QTest::newRow("just below 2^31") << 2147483520.0f << true << 2 << "2147483520";
}

void tst_HrvIndicators::valueText()
{
    QFETCH(float, value);
    QFETCH(bool, isInteger);
    QFETCH(int, precision);
    QFETCH(QString, text);
    CalcResult result;
    result.value = value;
    result.isInteger = isInteger;
    // The precision counts decimals and has no effect on integers or above 1000.
    QCOMPARE(result.valueText(precision), text);
}

QTEST_GUILESS_MAIN(tst_HrvIndicators)
#include "tst_HrvIndicators.moc"
