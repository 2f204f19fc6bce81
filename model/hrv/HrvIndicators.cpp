/*
 * Computes heart rate variability indicators for one window of intervals and packs them as table
 * rows with names, descriptions and units. calculate drives the work: it cuts the window, takes
 * the time-domain figures and the spectrum from it, and takes the indices from a 1-ms histogram
 * built from the same offset. The figures then pass through makeCalcResult, which adds the
 * translated texts. The class keeps no state between calls; the spectrum analyzer is handed in by
 * the caller.
 */
#include "HrvIndicators.h"

#include "RRHistogram.h"
#include "RRSeries.h"
#include "StatisticsHelper.h"

#include <QCoreApplication>
#include <QMetaEnum>

#include <cmath>
#include <limits>

namespace {

// Stands in for a mean of 0 so that the heart rate stays finite: 60000 / 0.0001 is 6e8.
constexpr double kMeanFloor = 0.0001;
constexpr float kRodentTensionScale = 6.4102564f; // 50 / 7.8: bin widths of the two templates

// Names whose catalogue entries differ from the key, and every description,
// marked for the catalogue tools; looked up at run time by key.
[[maybe_unused]] const char *const calcTypeTextSources[] = {
    QT_TRANSLATE_NOOP("CalcType", "HeartRate"),
    QT_TRANSLATE_NOOP("CalcType", "VariableRange"),
    QT_TRANSLATE_NOOP("CalcType", "TensionIndex"),
    QT_TRANSLATE_NOOP("CalcType", "TensionIndexRodent"),
    QT_TRANSLATE_NOOP("CalcType", "VegBalanceIndex"),
    QT_TRANSLATE_NOOP("CalcType", "VegRhythmIndex"),
    QT_TRANSLATE_NOOP("CalcType", "AdaptProcRegIndex"),
    QT_TRANSLATE_NOOP("CalcType", "HF_percent"),
    QT_TRANSLATE_NOOP("CalcType", "LF_percent"),
    QT_TRANSLATE_NOOP("CalcType", "VLF_percent"),
    QT_TRANSLATE_NOOP("CalcType", "LFtoHF"),
    QT_TRANSLATE_NOOP("CalcType", "HeartRateDescription"),
    QT_TRANSLATE_NOOP("CalcType", "RRNNDescription"),
    QT_TRANSLATE_NOOP("CalcType", "SDNNDescription"),
    QT_TRANSLATE_NOOP("CalcType", "RMSSDDescription"),
    QT_TRANSLATE_NOOP("CalcType", "pNN3Description"),
    QT_TRANSLATE_NOOP("CalcType", "pNN5Description"),
    QT_TRANSLATE_NOOP("CalcType", "pNN10Description"),
    QT_TRANSLATE_NOOP("CalcType", "CVDescription"),
    QT_TRANSLATE_NOOP("CalcType", "MoDescription"),
    QT_TRANSLATE_NOOP("CalcType", "AMoDescription"),
    QT_TRANSLATE_NOOP("CalcType", "MinDescription"),
    QT_TRANSLATE_NOOP("CalcType", "MaxDescription"),
    QT_TRANSLATE_NOOP("CalcType", "VariableRangeDescription"),
    QT_TRANSLATE_NOOP("CalcType", "TensionIndexDescription"),
    QT_TRANSLATE_NOOP("CalcType", "TensionIndexRodentDescription"),
    QT_TRANSLATE_NOOP("CalcType", "VegBalanceIndexDescription"),
    QT_TRANSLATE_NOOP("CalcType", "VegRhythmIndexDescription"),
    QT_TRANSLATE_NOOP("CalcType", "AdaptProcRegIndexDescription"),
    QT_TRANSLATE_NOOP("CalcType", "TPDescription"),
    QT_TRANSLATE_NOOP("CalcType", "HFDescription"),
    QT_TRANSLATE_NOOP("CalcType", "LFDescription"),
    QT_TRANSLATE_NOOP("CalcType", "VLFDescription"),
    QT_TRANSLATE_NOOP("CalcType", "HF_percentDescription"),
    QT_TRANSLATE_NOOP("CalcType", "LF_percentDescription"),
    QT_TRANSLATE_NOOP("CalcType", "VLF_percentDescription"),
    QT_TRANSLATE_NOOP("CalcType", "LFtoHFDescription"),
    QT_TRANSLATE_NOOP("CalcType", "ICDescription"),
    QT_TRANSLATE_NOOP("Generic", "ms2"),
    QT_TRANSLATE_NOOP("Generic", "Hz"),
};

// The band whose limits end the description of a band-power row; -1 for the
// other rows.
int bandOfDescription(HrvIndicators::CalcType type)
{
    // The results are BandIndex values, used as positions in the band list. The per cent rows are
    // left to the default and get no limits.
    switch (type) {
    case HrvIndicators::TP:
        return KavrolinthCommon::TPBand;
    case HrvIndicators::HF:
        return KavrolinthCommon::HFBand;
    case HrvIndicators::LF:
        return KavrolinthCommon::LFBand;
    case HrvIndicators::VLF:
        return KavrolinthCommon::VLFBand;
    default:
        return -1;
    }
}

} // namespace

// For 100, 110, 105 the mean is 105, SDNN 5, CV 4.76, heart rate 571.4 and RMSSD sqrt(125 / 2) =
// 7.91. pNN3 is 66.7, pNN5 is 33.3 because a difference of exactly 5 does not count, and pNN10 is
// 0.
HrvIndicators::TimeDomain HrvIndicators::timeDomain(const QList<float> &window)
{
    TimeDomain result;
    const qsizetype count = window.size();
    if (count == 0)
        return result;

    const QList<double> values = convertVectorFloatToDouble(window);
    double mean = 0;
    double deviation = 0;
    m_d_cko(values, &mean, nullptr, &deviation);
    if (count == 1)
        deviation = std::numeric_limits<double>::quiet_NaN(); // no spread from one value
    // Replaced only after the deviation is taken, so SDNN is unaffected, while the reported mean,
    // the heart rate and CV use the substitute.
    if (mean == 0)
        mean = kMeanFloor;

    double squaredDifferences = 0;
    for (qsizetype i = 1; i < count; ++i) {
        const double difference = values.at(i) - values.at(i - 1);
        squaredDifferences += difference * difference;
    }

    result.mean = mean;
    result.heartRate = 60000.0 / mean;
    result.sdnn = deviation;
    // One value makes this 0 / 0, which is NaN in floating point, so RMSSD is undefined just as
    // SDNN is. An empty window has already returned, so the divisor is not negative.
    result.rmssd = std::sqrt(squaredDifferences / double(count - 1));
    result.cv = deviation * 100.0 / mean;
    result.pnn3 = pnnPercent(window, 3);
    result.pnn5 = pnnPercent(window, 5);
    result.pnn10 = pnnPercent(window, 10);
    return result;
}

double HrvIndicators::pnnPercent(const QList<float> &window, float threshold)
{
    if (window.isEmpty())
        return 0;
    qsizetype count = 0;
    for (qsizetype i = 1; i < window.size(); ++i) {
        if (std::abs(window.at(i) - window.at(i - 1)) > threshold)
            ++count;
    }
    // The first value has no predecessor, so 100 is never reached: four values have three
    // differences and give at most 75. A single value gives 0, not NaN.
    return double(count) * 100.0 / double(window.size());
}

HrvIndicators::HistogramIndices
HrvIndicators::histogramIndices(const QMap<int, int> &histogram,
                                KavrolinthCommon::ECGProcessingTemplate t)
{
    HistogramIndices result;
    // Two different keys guarantee a range of at least 1 for the divisions by vr below.
    if (histogram.size() < 2)
        return result;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
        // QMap runs in ascending key order and the comparison is strict, so the shortest interval
        // wins a tie: counts of 7 at both 800 and 820 give a mo of 800. firstKey and lastKey rely
        // on the same order.
        if (it.value() > result.amo) {
            result.amo = it.value();
            result.mo = it.key();
        }
    }
    result.min = histogram.firstKey();
    result.max = histogram.lastKey();
    result.variableRange = result.max - result.min;

    // Converted before dividing, since integer division would drop the fraction. With mo 820, amo
    // 10, min 800 and max 900, vr is 100, vegBalanceIndex 0.1 and adaptProcRegIndex 0.0122.
    const float amo = float(result.amo);
    const float mo = float(result.mo);
    const float vr = float(result.variableRange);
    // The same example gives 10 / 164000 * 6.41 * 1000 = 0.39 for Rodent and 10000000 / 164000 =
    // 60.98 otherwise.
    if (t == KavrolinthCommon::Rodent)
        result.tensionIndex = amo / (2.0f * vr * mo) * kRodentTensionScale * 1000.0f;
    else
        result.tensionIndex = amo * 1000000.0f / (2.0f * vr * mo);
    result.vegBalanceIndex = amo / vr;
    result.vegRhythmIndex = 1.0f / (vr * mo);
    result.adaptProcRegIndex = amo / mo;
    return result;
}

HrvIndicators::Results HrvIndicators::calculate(const QList<int> &rrValid, int offset,
                                                KavrolinthCommon::ECGProcessingTemplate t,
                                                const QList<SpectrumBand> &bands, bool smoothing,
                                                SpectrumAnalyzer &analyzer)
{
    Results results;
    const QList<int> window = RRSeries::window(rrValid, offset);
    // Leaves the row list empty, so a table gets no rows rather than rows of zeros.
    if (window.isEmpty())
        return results;

    const QList<float> windowMs(window.cbegin(), window.cend());
    const TimeDomain td = timeDomain(windowMs);
    const RRSpectrum::Result spectrum = RRSpectrum::calculate(window, smoothing, bands, analyzer);
    // Built in milliseconds whatever unit is on display, because unitText labels the Mo, Min, Max
    // and VariableRange rows as ms.
    const HistogramIndices hi =
        histogramIndices(RRHistogram::make(rrValid, offset, KavrolinthCommon::MS).bins, t);
    const RRSpectrum::Powers &p = spectrum.powers;

    results.timeDomain = td;
    results.histogramIndices = hi;
    results.powers = p;
    results.rrSpectrum = spectrum.spectrum;
    results.rrSpectrumFrequencies = spectrum.frequencies;

    // This test must match the one in histogramIndices, or a value on one scale would stand under
    // the other variant's name.
    const CalcType tensionType = t == KavrolinthCommon::Rodent ? TensionIndexRodent : TensionIndex;
    const QList<std::pair<CalcType, double>> rows = {
        {HeartRate, td.heartRate},
        {RRNN, td.mean},
        {SDNN, td.sdnn},
        {RMSSD, td.rmssd},
        {pNN3, td.pnn3},
        {pNN5, td.pnn5},
        {pNN10, td.pnn10},
        {CV, td.cv},
        {Mo, double(hi.mo)},
        {AMo, double(hi.amo)},
        {Min, double(hi.min)},
        {Max, double(hi.max)},
        {VariableRange, double(hi.variableRange)},
        {tensionType, hi.tensionIndex},
        {VegBalanceIndex, hi.vegBalanceIndex},
        {VegRhythmIndex, hi.vegRhythmIndex},
        {AdaptProcRegIndex, hi.adaptProcRegIndex},
        {TP, p.tp},
        {HF, p.hf},
        {LF, p.lf},
        {VLF, p.vlf},
        {HF_percent, p.hfPercent},
        {LF_percent, p.lfPercent},
        {VLF_percent, p.vlfPercent},
        {LFtoHF, p.lfToHf},
        {IC, p.ic},
    };
    results.calcResults.reserve(rows.size());
    // The narrowing to float keeps NaN and infinity, so CalcResult::isDefined still recognises
    // them when a row is shown.
    for (const auto &[type, value] : rows)
        results.calcResults.append(makeCalcResult(type, float(value), bands));
    return results;
}

QString HrvIndicators::calcTypeText(CalcType type, bool description, const QList<SpectrumBand> &bands)
{
    // A number outside the enumeration has no key and gives an empty text. translate returns the
    // key itself when no catalogue has it, so names such as SDNN need no entry.
    const char *key = QMetaEnum::fromType<CalcType>().valueToKey(type);
    if (!key)
        return QString();
    if (!description)
        return QCoreApplication::translate("CalcType", key);

    // Held in a named variable because constData points into it. With an LF band of 0.04 to 0.15
    // the finished text ends in " 0.04-0.15 Hz".
    const QByteArray source = QByteArray(key) + "Description";
    QString text = QCoreApplication::translate("CalcType", source.constData());
    const int band = bandOfDescription(type);
    // A band list that is too short drops the limits but keeps the description: with four bands,
    // TP at position 4 goes without.
    if (band >= 0 && band < bands.size()) {
        const QPointF &range = bands.at(band).range;
        text += QLatin1Char(' ') + QString::number(range.x(), 'g', 6) + QLatin1Char('-')
            + QString::number(range.y(), 'g', 6) + QLatin1Char(' ')
            + QCoreApplication::translate("Generic", "Hz");
    }
    return text;
}

QString HrvIndicators::unitText(CalcType type)
{
    // The default covers the rows without a unit, among them AMo, which is a histogram count
    // although its neighbours Mo and Min are in ms.
    switch (type) {
    case HeartRate:
        return KavrolinthCommon::itemText(KavrolinthCommon::BPM);
    case RRNN:
    case SDNN:
    case RMSSD:
    case Mo:
    case Min:
    case Max:
    case VariableRange:
        return KavrolinthCommon::itemText(KavrolinthCommon::MS);
    case pNN3:
    case pNN5:
    case pNN10:
    case CV:
    case HF_percent:
    case LF_percent:
    case VLF_percent:
        return QStringLiteral("%");
    case TP:
    case HF:
    case LF:
    case VLF:
        return QCoreApplication::translate("Generic", "ms2");
    default:
        return QString();
    }
}

bool HrvIndicators::isIntegerType(CalcType type)
{
    // These are the int fields of HistogramIndices. A type missing here is shown with decimals, or
    // rounded down above 1000.
    switch (type) {
    case Mo:
    case AMo:
    case Min:
    case Max:
    case VariableRange:
        return true;
    default:
        return false;
    }
}

CalcResult HrvIndicators::makeCalcResult(CalcType type, float value, const QString &unit,
                                         bool isInteger, const QList<SpectrumBand> &bands)
{
    // Filled by position, in the order CalcResult declares its fields. The first three are all
    // QString, so swapping two of them would still compile.
    return {calcTypeText(type, false, bands), calcTypeText(type, true, bands), unit, value,
            isInteger};
}

CalcResult HrvIndicators::makeCalcResult(CalcType type, float value, const QList<SpectrumBand> &bands)
{
    return makeCalcResult(type, value, unitText(type), isIntegerType(type), bands);
}
