#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "EcgAnnotationRecord.h"

#include <functional>
#include <vector>

// Turns one ECG channel into R-peak times, RR intervals and a heart rate, with
// either the threshold detector (RPeakDetector) or the wavelet annotator
// (EcgAnnotation). Results stay until the next analyze(). Not thread-safe,
// but an object used by one thread alone may live on any thread.
class ECGProcessor : public QObject
{
    Q_OBJECT
public:
    explicit ECGProcessor(QObject *parent = nullptr);

    // Detects the R peaks of samples (sampleRate in Hz) and returns the heart
    // rate in beats per minute, or -1 when the rate is outside
    // [1, number of samples], no R peak pair is found or no interval is valid.
    // The rate is taken as the record gives it, in double: a float rounds
    // 1000/3 Hz or 256.41 Hz, and a peak hours into a record would sit a
    // sample or two beside its own.
    // timeScale slows the signal down for the wavelet path (4 for rodents, 1
    // for humans); polarity is a sign factor (callers pass 1): the wavelet path
    // multiplies the samples by -polarity, the threshold path by polarity.
    // Above twice 250 Hz (after the time scale) the wavelet path looks for the
    // complexes on a copy low-passed and thinned out to 250 Hz or a little
    // more, then puts each mark on the extreme sample of the full-rate signal
    // near it: what it finds stays, at a fraction of the cost.
    float analyze(bool useWavelet, QList<float> samples, double sampleRate, float timeScale,
                  float polarity);

    // Called now and then by analyze with the share done in percent (0 to
    // 100, never falling). Returning false stops the analysis: analyze then
    // returns -1 with every result empty.
    void setProgressHandler(std::function<bool(int percent)> handler);
    // Asked at every step of the analysis, far more often than the percent
    // moves (inside the long steps too, every few milliseconds of work on a
    // day-long channel): true stops it as the progress handler's false does.
    void setStopCheck(std::function<bool()> stopped);
    // The wavelet path at the full rate whatever the rate: the slow reference
    // the faster path is measured against.
    void setFullRateDetection(bool on) { m_fullRateDetection = on; }
    // The wavelet path without its search for wide complexes (on unless
    // turned off): the reference that measures what the search adds.
    void setWideComplexSearch(bool on) { m_wideComplexSearch = on; }

    // R-peak times in ms from the first sample, each its sample's own time
    // (SampleTime::ms), which maps back to that sample. Double: a float in ms
    // steps by 8 ms late in a day-long record, coarser than the intervals it
    // must give.
    QList<double> rPeakTimes() const { return m_rPeakTimes; }
    // Every interval between consecutive R peaks, ms.
    QList<float> rrIntervals() const { return m_rrIntervals; }
    // The intervals with those outside 0.6 to 1.4 times their median negated.
    QList<float> markedRRIntervals() const { return m_markedRRIntervals; }
    // The intervals inside that band, in order.
    QList<float> validRRIntervals() const { return m_validRRIntervals; }
    float heartRate() const { return m_heartRate; }
    // Mean, shortest and longest valid interval, ms; 0 when there is none.
    float meanRR() const { return m_meanRR; }
    float minRR() const { return m_minRR; }
    float maxRR() const { return m_maxRR; }
    // Sample index to annotation name; filled by the wavelet path only. Made
    // on each call from the annotator's list: the analysis itself never needs
    // it, and a day-long record holds close to a million annotations.
    QMap<int, QString> annotations() const;

    // rr with every value outside [0.6, 1.4] times its integer median negated
    // (already negative values therefore come back positive).
    static QList<int> markRROutliers(const QList<int> &rr);
    // One value as markRROutliers marks it in a list of that integer median.
    struct RRBand
    {
        int low = 0;
        int high = 0;
        int mark(int v) const { return v >= low && v <= high ? v : -v; }
        bool operator==(const RRBand &other) const = default;
    };
    static RRBand rrBand(int median);

private:
    void clearResults();
    float waveletPeaks(QList<float> samples, double sampleRate, float timeScale, float polarity,
                       QList<int> *peaks);
    // Fills the times and intervals from the peak indexes; returns the heart
    // rate, or -1 when no interval lies inside the validity band.
    float computeRR(const QList<int> &peaks, double sampleRate);
    // False once the progress handler asked to stop.
    bool reportProgress(int percent);
    // The stop check alone, for the steps between two percents; true once
    // the analysis is to stop.
    bool stopAsked();

    QList<float> m_rrIntervals;
    QList<float> m_markedRRIntervals;
    QList<double> m_rPeakTimes;
    float m_heartRate = -1.0f;
    float m_meanRR = 0.0f;
    QList<float> m_validRRIntervals;
    // The annotator's list at the full rate, in its order.
    std::vector<EcgAnnotationRecord> m_annotations;
    // Filters of the wavelet path, Hz (0 = off).
    float m_lowPassHz = 0.0f;
    float m_highPassHz = 0.0f;
    float m_notchHz = 100.0f;
    float m_minRR = 0.0f;
    float m_maxRR = 0.0f;
    std::function<bool(int)> m_progress;
    std::function<bool()> m_stopCheck;
    int m_lastProgress = -1;
    bool m_stopped = false;
    bool m_fullRateDetection = false;
    bool m_wideComplexSearch = true;
};
