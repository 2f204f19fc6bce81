#include "PeakDetectionTask.h"

#include "ECGProcessor.h"
#include "EDFDataProvider.h"
#include "PeakTimesText.h"
#include "RecordFileSamples.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// A few megabytes of even a record of many channels between two looks at a stop.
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
    QTimer::singleShot(0, this, &PeakDetectionTask::begin);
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

void PeakDetectionTask::begin()
{
    if (m_stopped)
        return;
    if (!m_provider || !m_provider->isValid()) {
        m_done = true;
        emit finished({}, {});
        return;
    }
    Input input;
    input.rate = m_provider->getSamplingRate();
    input.gain = detectionGain(*m_provider, m_channel);
    input.length = m_provider->getDurationSamples();
    if (m_samplesGiven) {
        input.samples = std::exchange(m_samples, QList<float>());
        if (report(kReadingPercent))
            startAnalysis(std::move(input));
        return;
    }
    if (!report(0))
        return;
    // Opened here, where the provider knows which file its samples come
    // from now; read on the worker through its own handle, so a slow or
    // busy disk holds up the worker only.
    input.file = std::make_unique<RecordFileSamples>(*m_provider);
    if (!input.file->isValid()) {
        m_done = true;
        m_errorString = input.file->errorString();
        emit finished({}, {});
        return;
    }
    // The worker's from here, which lets go of it there.
    input.file->moveToThread(nullptr);
    input.file->readSpansOnly();
    startAnalysis(std::move(input));
}

void PeakDetectionTask::startAnalysis(Input input)
{
    const int channel = m_channel;
    const bool wavelet = m_wavelet;
    const float timeScale = m_timeScale;
    struct Found
    {
        QList<double> peaks;
        QString text;
        QString error;
    };
    // The worker sees its copy of the samples and its own reader only;
    // `this` is reached through the event queue.
    m_worker.start(
        this, QStringLiteral("R-peak detection"),
        [this, input = std::move(input), channel, wavelet, timeScale](
            const BackgroundWork::Control &control) mutable -> Found {
            QList<float> samples = std::move(input.samples);
            if (input.file) {
                const std::unique_ptr<RecordFileSamples> file = std::move(input.file);
                samples.reserve(input.length);
                // A piece at a time, so that a stop is seen within a few
                // megabytes of even a record of many channels.
                for (qint64 from = 0; from < input.length;) {
                    if (control.stopped())
                        return {};
                    const qint64 to = std::min(input.length, from + kPieceSamples);
                    const QList<float> piece = file->getSingleChannelDataSamples(uint(channel), uint(from), int(to));
                    if (!file->errorString().isEmpty()) {
                        Found failed;
                        failed.error = file->errorString();
                        return failed;
                    }
                    samples.append(piece);
                    // A short read: the record ends early; analyse what there is.
                    if (piece.size() < to - from)
                        break;
                    from = to;
                    const int percent = int(kReadingPercent * to / std::max<qint64>(input.length, 1));
                    control.post([this, percent] { report(percent); });
                }
            }
            for (float &sample : samples)
                sample *= input.gain;
            ECGProcessor processor;
            processor.setStopCheck([&control] { return control.stopped(); });
            processor.setProgressHandler([this, &control](int percent) {
                if (control.stopped())
                    return false;
                const int whole = kReadingPercent + percent * (100 - kReadingPercent) / 100;
                control.post([this, whole] { report(whole); });
                return true;
            });
            processor.analyze(wavelet, std::move(samples), input.rate, timeScale, 1.0f);
            if (control.stopped())
                return {};
            Found found;
            found.peaks = processor.rPeakTimes();
            // A day's peaks take the window's thread a noticeable while to write out.
            found.text = PeakTimesText::format(found.peaks);
            return found;
        },
        [this](Found found) {
            if (!found.error.isEmpty()) {
                m_done = true;
                m_errorString = found.error;
                emit finished({}, {});
                return;
            }
            if (!report(100))
                return;
            m_done = true;
            emit finished(found.peaks, found.text);
        });
}
