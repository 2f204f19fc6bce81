#pragma once

#include "CalcResult.h"
#include "KavrolinthCommon.h"
#include "RRSpectrum.h"
#include "SpectrumBand.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class SpectrumAnalyzer;

// The HRV indicators of one analysis window: time domain, the histogram
// indices and the spectral band powers, as the rows of the indicator table.
class HrvIndicators
{
    Q_GADGET
public:
    // Indicator identifiers; the keys are the source texts of the names.
    enum CalcType {
        HeartRate = 0,
        RRNN = 1,
        SDNN = 2,
        RMSSD = 3,
        pNN3 = 4,
        pNN5 = 5,
        pNN10 = 6,
        CV = 7,
        BreathsPerMinute = 8, // no row is produced for it
        Mo = 100,
        AMo = 101,
        Min = 102,
        Max = 103,
        VariableRange = 104,
        TensionIndex = 105,
        TensionIndexRodent = 106,
        VegBalanceIndex = 107,
        VegRhythmIndex = 108,
        AdaptProcRegIndex = 109,
        TP = 200,
        HF = 201,
        LF = 202,
        VLF = 203,
        HF_percent = 204,
        LF_percent = 205,
        VLF_percent = 206,
        LFtoHF = 207,
        IC = 208
    };
    Q_ENUM(CalcType)

    // Over the window as given (ms), in double precision. With K values:
    // mean M (0.0001 when it is 0), SDNN with divisor K - 1, RMSSD over the
    // K - 1 successive differences, CV = SDNN * 100 / M, HR = 60000 / M.
    // One value gives NaN for SDNN, RMSSD and CV; no value gives zeros.
    struct TimeDomain
    {
        double mean = 0, heartRate = 0, sdnn = 0, rmssd = 0;
        double pnn3 = 0, pnn5 = 0, pnn10 = 0, cv = 0;
    };
    static TimeDomain timeDomain(const QList<float> &window);

    // Per cent of the window's values that differ from the one before by
    // more than threshold ms: count * 100 / K, K being the number of values
    // (not of differences). 0 for an empty window.
    static double pnnPercent(const QList<float> &window, float threshold);

    // Histogram indices of a trimmed 1-ms histogram (RRHistogram::bins), in
    // single precision. Fewer than two bins give zeros. Mo is the first bin
    // with the largest count, AMo that count, VR = Max - Min. The tension
    // index is the rodent variant for Rodent and the human one otherwise.
    struct HistogramIndices
    {
        int mo = 0, amo = 0, min = 0, max = 0, variableRange = 0;
        float tensionIndex = 0, vegBalanceIndex = 0, vegRhythmIndex = 0, adaptProcRegIndex = 0;
    };
    static HistogramIndices histogramIndices(const QMap<int, int> &histogram,
                                             KavrolinthCommon::ECGProcessingTemplate t);

    struct Results
    {
        // The 26 rows, or none for an empty window.
        QList<CalcResult> calcResults;
        QList<float> rrSpectrum;
        QList<float> rrSpectrumFrequencies;
        TimeDomain timeDomain;
        HistogramIndices histogramIndices;
        RRSpectrum::Powers powers;
    };

    // Everything for the analysis window of rrValid (accepted intervals, ms)
    // from `offset`, at most RRSeries::WindowLength values. An empty window
    // (no intervals, or the offset at or past their end) gives empty
    // results, never the previous window's. Rows in this order: HeartRate,
    // RRNN, SDNN, RMSSD, pNN3, pNN5, pNN10, CV, Mo, AMo, Min, Max,
    // VariableRange, TensionIndex (Human) or TensionIndexRodent (Rodent),
    // VegBalanceIndex, VegRhythmIndex, AdaptProcRegIndex, TP, HF, LF, VLF,
    // HF_percent, LF_percent, VLF_percent, LFtoHF, IC. `bands` are the five
    // bands of the template (KavrolinthCommon::bands).
    static Results calculate(const QList<int> &rrValid, int offset,
                             KavrolinthCommon::ECGProcessingTemplate t,
                             const QList<SpectrumBand> &bands, bool smoothing,
                             SpectrumAnalyzer &analyzer);

    // The indicator's name (context "CalcType", the key as source text), or
    // with `description` its description; the descriptions of TP, HF, LF and
    // VLF end in the band's limits from `bands` (" lo-hi Hz").
    static QString calcTypeText(CalcType type, bool description, const QList<SpectrumBand> &bands);
    // The unit text of the indicator's row ("BPM", "MS", "ms²", "%", "").
    static QString unitText(CalcType type);
    // Whether the indicator's row shows a whole number.
    static bool isIntegerType(CalcType type);
    static CalcResult makeCalcResult(CalcType type, float value, const QString &unit,
                                     bool isInteger, const QList<SpectrumBand> &bands);
    // The same with the indicator's own unit and integer flag.
    static CalcResult makeCalcResult(CalcType type, float value, const QList<SpectrumBand> &bands);
};
