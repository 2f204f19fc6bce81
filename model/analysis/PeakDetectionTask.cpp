#include "PeakDetectionTask.h"

#include "ECGProcessor.h"
#include "EDFDataProvider.h"
#include "PeakTimesText.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// A few tens of milliseconds for the record layer, even for a record of many
// channels: the window stays responsive while a day-long record is read.
constexpr qint64 kPieceSamples = 1 << 18;

} // namespace

PeakDetectionTask::PeakDetectionTask(EDFDataProvider *provider, int channel, bool wavelet,
                                     float timeScale, QObject *parent)
    : QObject(parent), m_provider(provider), m_channel(channel), m_wavelet(wavelet),
      m_timeScale(timeScale)
{
}

PeakDetectionTask::~PeakDetectionTask()
{
    // Not waited for: the analysis looks at the stop between its steps, and
    // the window waits with this. The worker holds its own samples only.
    m_worker.abandon();
}

float PeakDetectionTask::detectionGain(const EDFDataProvider &provider, int channel)
{
    return -float(provider.microvoltFactor(channel));
}

void PeakDetectionTask::setSamples(QList<float> samples)
{
    if (m_started)
        return;
    m_samples = std::move(samples);
    m_samplesGiven = true;
}

void PeakDetectionTask::start()
{
    if (m_started || m_stopped)
        return;
    m_started = true;
    QTimer::singleShot(0, this, &PeakDetectionTask::readNextPiece);
}

void PeakDetectionTask::stop()
{
    m_stopped = true;
    m_worker.requestStop();
    m_samples = QList<float>();
}

bool PeakDetectionTask::report(int percent)
{
    if (m_stopped || m_done)
        return false;
    if (percent <= m_lastPercent)
        return true;
    m_lastPercent = percent;
    // A receiver may stop or even delete the task.
    const QPointer<PeakDetectionTask> alive(this);
    emit progress(percent);
    return alive && !m_stopped;
}

void PeakDetectionTask::readNextPiece()
{
    if (m_stopped)
        return;
    if (!m_reading) {
        m_reading = true;
        if (!m_provider || !m_provider->isValid()) {
            m_done = true;
            emit finished({}, {});
            return;
        }
        m_rate = m_provider->getSamplingRate();
        m_gain = detectionGain(*m_provider, m_channel);
        m_length = m_provider->getDurationSamples();
        if (m_samplesGiven) {
            if (report(kReadingPercent))
                startAnalysis(true);
            return;
        }
        m_samples.reserve(m_length);
        if (!report(0))
            return;
    }
    const qint64 from = m_samples.size();
    const qint64 to = std::min(m_length, from + kPieceSamples);
    if (from < to) {
        const QList<float> piece = m_provider->getSingleChannelDataSamples(uint(m_channel), uint(from), int(to));
        const qsizetype at = m_samples.size();
        m_samples.append(piece);
        float *added = m_samples.data() + at;
        for (qsizetype i = 0; i < piece.size(); ++i)
            added[i] *= m_gain;
        if (piece.size() == to - from) {
            if (report(int(kReadingPercent * to / std::max<qint64>(m_length, 1))))
                QTimer::singleShot(0, this, &PeakDetectionTask::readNextPiece);
            return;
        }
        // A short read: the record ends early; analyse what there is.
    }
    startAnalysis(false);
}

void PeakDetectionTask::startAnalysis(bool scale)
{
    QList<float> samples = std::move(m_samples);
    m_samples = QList<float>();
    const double rate = m_rate;
    const bool wavelet = m_wavelet;
    const float timeScale = m_timeScale;
    const float gain = scale ? m_gain : 1.0f;
    struct Found
    {
        QList<double> peaks;
        QString text;
    };
    // The worker sees its copy of the samples only; `this` is reached
    // through the event queue.
    m_worker.start(
        this, QStringLiteral("R-peak detection"),
        [this, samples = std::move(samples), rate, wavelet, timeScale, scale, gain](
            const BackgroundWork::Control &control) mutable -> Found {
            if (scale) {
                for (float &sample : samples)
                    sample *= gain;
            }
            ECGProcessor processor;
            processor.setStopCheck([&control] { return control.stopped(); });
            processor.setProgressHandler([this, &control](int percent) {
                if (control.stopped())
                    return false;
                const int whole = kReadingPercent + percent * (100 - kReadingPercent) / 100;
                control.post([this, whole] { report(whole); });
                return true;
            });
            processor.analyze(wavelet, std::move(samples), rate, timeScale, 1.0f);
            if (control.stopped())
                return {};
            Found found;
            found.peaks = processor.rPeakTimes();
            // A day's peaks take the window's thread a noticeable while to write out.
            found.text = PeakTimesText::format(found.peaks);
            return found;
        },
        [this](Found found) {
            if (!report(100))
                return;
            m_done = true;
            emit finished(found.peaks, found.text);
        });
}
