#include "ECGProcessor.h"

#include "DataFilterTool.h"
#include "ECGAnnotationNames.h"
#include "EcgAnnotation.h"
#include "EcgDecimator.h"
#include "EcgDenoise.h"
#include "RPeakDetector.h"
#include "SampleTime.h"
#include "StatisticsHelper.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kFilterFolder = QStringLiteral(":/ECG/filters");
constexpr int kRefractorySamples = 30;
constexpr double kBandLow = 0.6;
constexpr double kBandHigh = 1.4;
constexpr float kHighestHeartRate = 1000.0f;
constexpr double kMicrovoltsPerMillivolt = 1000.0;
// The annotator finds every complex at this rate already; above twice it the
// cost of its wavelet transforms grows with the square of the rate.
constexpr double kDetectionRate = 250.0;
// Progress of the wavelet path: the decimated copy is made by this share.
constexpr int kDecimatedPercent = 5;

// Index of the largest (or smallest) of x[from .. to], the first of equals.
int extremeIn(const double *x, int from, int to, bool largest)
{
    int best = from;
    for (int i = from + 1; i <= to; ++i) {
        if (largest ? x[i] > x[best] : x[i] < x[best])
            best = i;
    }
    return best;
}

// Moves the annotations of a decimated copy y (count samples at rate / factor)
// onto the full-rate signal x (n samples): everything to the sample it stood
// for, and the q, r and s marks on to the extreme sample of their kind within
// two low-rate steps. The low-pass rounds an apex off and, on a lopsided
// complex, moves the low-rate maximum by more than a step, though never past
// the next deflection. The extreme is taken without the baseline, as the
// annotator takes it (on a flat apex the baseline's slope decides which
// sample it is); the baseline comes from the decimated copy, a slow curve
// that the low-pass leaves as it is, drawn straight between its samples.
// Returns false when the baseline removal cannot run (no filter bank), or
// once stopped says true (asked every few thousand marks).
bool placeOnFullRate(std::vector<EcgAnnotationRecord> &list, int factor, const float *x, int n,
                     const float *y, int count, double rate, const QString &folder,
                     const std::function<bool()> &stopped)
{
    constexpr int kPiece = 1 << 20;
    constexpr std::size_t kMarksBetweenStops = 4096;
    const int reach = 2 * factor;
    EcgDenoise denoise;
    denoise.initSegmented(folder, y, count, rate / factor, true);
    const double *values = nullptr;
    int pieceFrom = 0;
    int pieceTo = 0;
    std::vector<double> window(2 * reach + 1);
    if (stopped())
        return false;
    std::size_t placed = 0;
    for (EcgAnnotationRecord &record : list) {
        if (++placed % kMarksBetweenStops == 0 && stopped())
            return false;
        const long long centre = std::clamp<long long>(1LL * record.position * factor, 0, n - 1);
        record.position = int(centre);
        const bool peak = record.code == EcgCode::SmallR || record.code == EcgCode::LargeR;
        const bool trough = record.code == EcgCode::SmallQ || record.code == EcgCode::LargeQ
            || record.code == EcgCode::SmallS || record.code == EcgCode::LargeS;
        if (!peak && !trough)
            continue;
        const int from = int(std::max<long long>(0, centre - reach));
        const int to = int(std::min<long long>(n - 1, centre + reach));
        const int first = from / factor;
        const int last = std::min(count - 1, to / factor + 1);
        if (!values || first < pieceFrom || last >= pieceTo) {
            pieceFrom = first;
            pieceTo = std::min(count, std::max(last + 1, first + kPiece));
            if (stopped())
                return false;
            values = denoise.baselineFree(pieceFrom, pieceTo);
            if (!values)
                return false;
        }
        auto baseline = [&](int k) { return double(y[k]) - values[k - pieceFrom]; };
        for (int i = from; i <= to; ++i) {
            const int k = std::min(i / factor, last);
            const int next = std::min(k + 1, last);
            const double share = double(i - k * factor) / factor;
            window[i - from] = x[i] - (baseline(k) + (baseline(next) - baseline(k)) * share);
        }
        record.position = from + extremeIn(window.data(), 0, to - from, peak);
    }
    return true;
}

} // namespace

ECGProcessor::ECGProcessor(QObject *parent) : QObject(parent)
{
}

void ECGProcessor::setProgressHandler(std::function<bool(int percent)> handler)
{
    m_progress = std::move(handler);
}

void ECGProcessor::setStopCheck(std::function<bool()> stopped)
{
    m_stopCheck = std::move(stopped);
}

bool ECGProcessor::stopAsked()
{
    if (!m_stopped && m_stopCheck && m_stopCheck())
        m_stopped = true;
    return m_stopped;
}

bool ECGProcessor::reportProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (!m_stopped && m_stopCheck && m_stopCheck())
        m_stopped = true;
    if (m_stopped || !m_progress || percent <= m_lastProgress)
        return !m_stopped;
    m_lastProgress = percent;
    if (!m_progress(percent))
        m_stopped = true;
    return !m_stopped;
}

void ECGProcessor::clearResults()
{
    m_rrIntervals.clear();
    m_markedRRIntervals.clear();
    m_rPeakTimes.clear();
    m_validRRIntervals.clear();
    m_annotations.clear();
    m_minRR = 0.0f;
    m_maxRR = 0.0f;
    m_meanRR = 0.0f;
    m_heartRate = -1.0f;
}

float ECGProcessor::analyze(bool useWavelet, QList<float> samples, double sampleRate, float timeScale,
                            float polarity)
{
    clearResults();
    m_stopped = false;
    m_lastProgress = -1;
    // The negated comparison also turns a NaN rate away.
    if (!(sampleRate >= 1.0 && sampleRate <= double(samples.size())))
        return -1.0f;
    if (!reportProgress(0))
        return -1.0f;

    if (!useWavelet) {
        const QList<int> peaks = RPeakDetector::detect(samples, sampleRate, kRefractorySamples, polarity,
                                                       [this] { return stopAsked(); });
        if (!reportProgress(100))
            return -1.0f;
        return computeRR(peaks, sampleRate);
    }

    QList<int> peaks;
    const bool found = waveletPeaks(std::move(samples), sampleRate, timeScale, polarity, &peaks) >= 0.0f;
    if (!reportProgress(100) || m_stopped) {
        // Nothing of a stopped analysis is handed out.
        clearResults();
        return -1.0f;
    }
    if (!found)
        return -1.0f;
    // The peaks are positions in the list as given, so the real rate applies.
    const float heartRate = computeRR(peaks, sampleRate);
    if (heartRate > kHighestHeartRate) {
        m_heartRate = -1.0f;
        return -1.0f;
    }
    return heartRate;
}

float ECGProcessor::waveletPeaks(QList<float> samples, double sampleRate, float timeScale,
                                 float polarity, QList<int> *peaks)
{
    if (!(timeScale > 0.0f) || !std::isfinite(timeScale))
        return -1.0f;
    const double rate = sampleRate / timeScale;

    // The annotator looks for upward R waves in a signal of the opposite sign
    // to the one acquired.
    const float sign = -polarity;
    if (sign != 1.0f)
        multiplyVectorInplace(samples, sign);
    const auto stopped = [this] { return stopAsked(); };
    if (m_lowPassHz + m_highPassHz + m_notchHz > 0.0f) {
        samples = DataFilterTool::process(std::move(samples), rate, m_lowPassHz / timeScale,
                                          m_highPassHz / timeScale, m_notchHz / timeScale, stopped);
    }
    const int n = int(samples.size());
    const int factor = m_fullRateDetection ? 1 : EcgDecimator::factorFor(rate, kDetectionRate);
    const double detectionRate = rate / factor;
    // The annotator reads the floats as they are: a double copy of a day-long
    // record at a high rate would be hundreds of megabytes.
    std::vector<float> decimated;
    if (factor > 1 && !stopAsked())
        decimated = EcgDecimator::decimate(samples.constData(), n, factor, stopped);
    const float *x = factor > 1 ? decimated.data() : samples.constData();
    const int count = factor > 1 ? int(decimated.size()) : n;
    if (!reportProgress(factor > 1 ? kDecimatedPercent : 0))
        return -1.0f;
    const int annotationStart = m_lastProgress;

    // Channels reach the processor in microvolts, while the annotator's
    // amplitude limits default to millivolts: in microvolts every wiggle would
    // pass them as an R wave and no complex would ever be an artefact.
    EcgAnnotationParams params;
    params.minWaveAmplitude *= kMicrovoltsPerMillivolt;
    EcgAnnotation annotation(&params);
    annotation.setWideComplexSearch(m_wideComplexSearch);
    annotation.setProgressHandler([this, annotationStart](double done) {
        return reportProgress(annotationStart + int(done * (99 - annotationStart)));
    });
    EcgAnnotationRecord *qrs = annotation.detectQrs(x, count, detectionRate, kFilterFolder);
    if (!qrs)
        return -1.0f;
    const int complexes = annotation.qrsCount();
    annotation.markEctopicBeats(qrs, complexes, detectionRate);
    const EcgAnnotationRecord *found =
        annotation.detectPTWaves(x, count, detectionRate, kFilterFolder, qrs, complexes);
    if (annotation.stopped())
        return -1.0f;
    int records = annotation.annotationCount();
    if (!found || records == 0) {
        found = qrs;
        records = 2 * complexes;
    }
    std::vector<EcgAnnotationRecord> list(found, found + records);
    if (factor > 1
        && !placeOnFullRate(list, factor, samples.constData(), n, x, count, rate, kFilterFolder, stopped))
        return -1.0f;
    decimated = std::vector<float>();
    samples = QList<float>();

    std::vector<double> heartRates;
    std::vector<int> positions;
    annotation.extractRPeaks(list.data(), int(list.size()), rate, heartRates, positions);
    m_annotations = std::move(list);
    if (positions.empty())
        return -1.0f;
    *peaks = QList<int>(positions.begin(), positions.end());
    return 0.0f;
}

QMap<int, QString> ECGProcessor::annotations() const
{
    // In the list's order, so a later annotation at the same sample wins.
    QMap<int, QString> names;
    for (const EcgAnnotationRecord &record : m_annotations) {
        const int code = record.code;
        names.insert(record.position, code >= 0 && code < ECGAnnotationNames.size()
                                          ? ECGAnnotationNames[code]
                                          : QString::number(code));
    }
    return names;
}

float ECGProcessor::computeRR(const QList<int> &peaks, double sampleRate)
{
    m_rPeakTimes.reserve(peaks.size());
    for (int p : peaks)
        m_rPeakTimes.append(SampleTime::ms(p, sampleRate));
    // An interval is small, so a float holds it to well under a microsecond.
    for (qsizetype i = 0; i + 1 < m_rPeakTimes.size(); ++i)
        m_rrIntervals.append(float(m_rPeakTimes[i + 1] - m_rPeakTimes[i]));

    const int m = int(median(m_rrIntervals));
    const float low = float(m * kBandLow);
    const float high = float(m * kBandHigh);
    for (float rr : std::as_const(m_rrIntervals)) {
        if (rr >= low && rr <= high) {
            m_markedRRIntervals.append(rr);
            m_validRRIntervals.append(rr);
        } else {
            m_markedRRIntervals.append(-rr);
        }
    }
    if (m_validRRIntervals.isEmpty())
        return -1.0f; // fewer than two peaks, or no interval near the median
    minmax(m_validRRIntervals, m_minRR, m_maxRR);
    m_meanRR = average(m_validRRIntervals);
    m_heartRate = 60000.0f / std::max(m_meanRR, 0.001f);
    return m_heartRate;
}

QList<int> ECGProcessor::markRROutliers(const QList<int> &rr)
{
    const RRBand band = rrBand(median(rr));
    QList<int> marked(rr.size());
    std::transform(rr.cbegin(), rr.cend(), marked.begin(), [band](int v) { return band.mark(v); });
    return marked;
}

ECGProcessor::RRBand ECGProcessor::rrBand(int median)
{
    return {int(median * kBandLow), int(median * kBandHigh)};
}
