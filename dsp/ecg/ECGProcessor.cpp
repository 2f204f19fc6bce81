#include "ECGProcessor.h"

#include "DataFilterTool.h"
#include "ECGAnnotationNames.h"
#include "EcgAnnotation.h"
#include "RPeakDetector.h"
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

} // namespace

ECGProcessor::ECGProcessor(QObject *parent) : QObject(parent)
{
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

float ECGProcessor::analyze(bool useWavelet, QList<float> samples, float sampleRate, float timeScale,
                            float polarity)
{
    clearResults();
    // The negated comparison also turns a NaN rate away.
    if (!(sampleRate >= 1.0f && sampleRate <= float(samples.size())))
        return -1.0f;

    if (!useWavelet) {
        const QList<int> peaks = RPeakDetector::detect(samples, sampleRate, kRefractorySamples, polarity);
        return computeRR(peaks, sampleRate);
    }

    QList<int> peaks;
    if (waveletPeaks(std::move(samples), sampleRate, timeScale, polarity, &peaks) < 0.0f)
        return -1.0f;
    // The peaks are positions in the list as given, so the real rate applies.
    const float heartRate = computeRR(peaks, sampleRate);
    if (heartRate > kHighestHeartRate) {
        m_heartRate = -1.0f;
        return -1.0f;
    }
    return heartRate;
}

float ECGProcessor::waveletPeaks(QList<float> samples, float sampleRate, float timeScale,
                                 float polarity, QList<int> *peaks)
{
    if (!(timeScale > 0.0f) || !std::isfinite(timeScale))
        return -1.0f;
    const double rate = sampleRate / timeScale;

    // The annotator looks for upward R waves in a signal of the opposite sign
    // to the one acquired.
    const float factor = -polarity;
    if (factor != 1.0f)
        multiplyVectorInplace(samples, factor);
    if (m_lowPassHz + m_highPassHz + m_notchHz > 0.0f) {
        samples = DataFilterTool::process(std::move(samples), rate, m_lowPassHz / timeScale,
                                          m_highPassHz / timeScale, m_notchHz / timeScale);
    }
    // The annotator reads the floats as they are: a double copy of a day-long
    // record at a high rate would be hundreds of megabytes.
    const float *x = samples.constData();
    const int n = int(samples.size());

    // Channels reach the processor in microvolts, while the annotator's
    // amplitude limits default to millivolts: in microvolts every wiggle would
    // pass them as an R wave and no complex would ever be an artefact.
    EcgAnnotationParams params;
    params.minWaveAmplitude *= kMicrovoltsPerMillivolt;
    EcgAnnotation annotation(&params);
    EcgAnnotationRecord *qrs = annotation.detectQrs(x, n, rate, kFilterFolder);
    if (!qrs)
        return -1.0f;
    const int complexes = annotation.qrsCount();
    annotation.markEctopicBeats(qrs, complexes, rate);
    const EcgAnnotationRecord *list =
        annotation.detectPTWaves(x, n, rate, kFilterFolder, qrs, complexes);
    int count = annotation.annotationCount();
    if (!list || count == 0) {
        list = qrs;
        count = 2 * complexes;
    }
    samples = QList<float>();

    for (int i = 0; i < count; ++i) {
        const int code = list[i].code;
        const QString name = code >= 0 && code < ECGAnnotationNames.size() ? ECGAnnotationNames[code]
                                                                           : QString::number(code);
        m_annotations.insert(list[i].position, name);
    }

    std::vector<double> heartRates;
    std::vector<int> found;
    annotation.extractRPeaks(list, count, rate, heartRates, found);
    if (found.empty())
        return -1.0f;
    *peaks = QList<int>(found.begin(), found.end());
    return 0.0f;
}

float ECGProcessor::computeRR(const QList<int> &peaks, float sampleRate)
{
    m_rPeakTimes.reserve(peaks.size());
    for (int p : peaks)
        m_rPeakTimes.append(double(p) * 1000.0 / double(sampleRate));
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
    const int m = median(rr);
    const int low = int(m * kBandLow);
    const int high = int(m * kBandHigh);
    QList<int> marked;
    marked.reserve(rr.size());
    for (int v : rr)
        marked.append(v >= low && v <= high ? v : -v);
    return marked;
}
