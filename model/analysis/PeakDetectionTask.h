#pragma once

#include "BackgroundWork.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class EDFDataProvider;
class RecordFileSamples;

// Finds the R peaks of one record channel without blocking the thread the
// task lives on (the GUI thread): the channel is read on a worker thread of
// the task's own, through a handle of its own on the file the provider reads
// (RecordFileSamples), and analysed there; a slow or busy disk holds up the
// worker only. Progress and the result come back as signals on the task's
// thread.
//
// stop() or deleting the task ends the work: no signal follows, and neither
// waits for the worker, which stops within a few megabytes of reading or one
// step of the analysis on its own. A receiver of progress may do either. The
// provider must outlive the task, or the task be stopped first.
class PeakDetectionTask : public QObject
{
    Q_OBJECT
public:
    // channel is counted from 0; wavelet chooses the wavelet annotator over
    // the threshold detector; timeScale slows the signal down for the
    // annotator (4 for rodents, 1 for humans).
    PeakDetectionTask(EDFDataProvider *provider, int channel, bool wavelet, float timeScale,
                      QObject *parent = nullptr);
    ~PeakDetectionTask() override;

    // The channel's samples as the provider reads them, already at hand
    // (kept while the filtered copy was written): the task reads nothing
    // and analyses these. Before start().
    void setSamples(QList<float> samples);
    // Starts the work at the next turn of the event loop; once only.
    void start();
    // Ends the work; nothing is emitted afterwards. Returns at once.
    void stop();
    bool isStopped() const { return m_stopped; }
    // Why the record could not be read, once finished came with no peaks
    // for that reason; empty otherwise.
    QString errorString() const { return m_errorString; }

    // What the samples of a record channel are multiplied by before the
    // detector sees them: the detector's thresholds and templates are in
    // microvolts, so a channel stored in mV or V is scaled to them. The sign
    // is turned because the wavelet path of ECGProcessor::analyze turns it
    // again (it takes its input to be of the sign opposite to the upward R
    // waves it looks for): turned twice, the annotator sees the channel as
    // the reader serves it, upright as the record view shows it (a record of
    // the program negated back, another writer's as stored; RecordPolarity),
    // and its peaks sit on the R apex. The threshold detector turns nothing
    // and sees the channel negated.
    static float detectionGain(const EDFDataProvider &provider, int channel);

    // The share of reading the record, in percent of the whole.
    static constexpr int kReadingPercent = 10;

signals:
    // 0 to 100, rising.
    void progress(int percent);
    // The R-peak times in ms from the record's start, ascending, and their
    // stored form (PeakTimesText), made on the worker as well; both empty
    // when none was found or the record could not be read (errorString()).
    void finished(const QList<double> &peaks, const QString &text);

private:
    // What the worker starts from: the samples at hand, or the file to read them from.
    struct Input
    {
        QList<float> samples;
        std::unique_ptr<RecordFileSamples> file;
        // As the record gives it: the peaks' times are reckoned from it.
        double rate = 0.0;
        float gain = -1.0f;
        qint64 length = 0;
    };

    void begin();
    void startAnalysis(Input input);
    // Emits progress once per percent; false when the work is to end.
    bool report(int percent);

    EDFDataProvider *m_provider = nullptr;
    int m_channel = 0;
    bool m_wavelet = true;
    float m_timeScale = 1.0f;
    QList<float> m_samples;
    bool m_samplesGiven = false;
    bool m_started = false;
    bool m_stopped = false;
    bool m_done = false;
    int m_lastPercent = -1;
    QString m_errorString;
    // May outlast a stop, and the task, by one step of the analysis.
    BackgroundWork m_worker;
};
