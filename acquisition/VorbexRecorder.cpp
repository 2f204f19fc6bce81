// Records of the hub: their files, the writers fed by the pipeline, the
// record log and annotations.
#include "VorbexRecorder.h"

#include "AbstractDevice.h"
#include "CustomBCIAlgorithm.h"
#include "EDFWriter.h"
#include "FileUtilities.h"
#include "FilesInUse.h"
#include "FilterDesign.h"
#include "GlobalConsole.h"
#include "NClock.h"
#include "PatientInfo.h"
#include "TextDataFile.h"
#include "TextHelper.h"
#include "VorbexAnalysis.h"
#include "VorbexCore.h"
#include "VorbexPacket.h"
#include "VorbexPipeline.h"
#include "ZVDWriter.h"
#include "edf/EdfFileLayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

constexpr qint64 kLogReplayWindowMs = 5000;
const QString kAnnotationKey = QStringLiteral("Annotation");
// Marks a stretch the device delivered nothing for, in the files and the log.
const QString kNotRecorded = QStringLiteral("Not recorded");
// The longest the window's thread writes at a time; a long stretch not
// recorded goes on from the event loop.
constexpr qint64 kWriteSliceMs = 20;

// One item is one line: the separators of the line cannot occur in its fields.
QString escapeLogField(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// The frequency of a filter as it acts at rate: 0 for one the rate leaves
// no room for (the filter stages pass the signal through).
double acting(double frequency, double rate)
{
    return FilterDesign::frequencyUsable(frequency, rate) ? frequency : 0.0;
}


} // namespace

VorbexRecorder::VorbexRecorder(VorbexCore &core) : hub(core) {}

VorbexRecorder::~VorbexRecorder() = default;

void VorbexRecorder::annotateFilterChange()
{
    if (!recording)
        return;
    const VorbexPipeline &pipeline = *hub.packetPipeline;
    const double rate = pipeline.currentDeviceFrequency;
    QString text = QStringLiteral("LP:") + oneDecimal(acting(pipeline.lpf, rate)) + QStringLiteral(";HP:")
                   + oneDecimal(acting(pipeline.hpf, rate)) + QStringLiteral(";BS:")
                   + oneDecimal(acting(pipeline.bsf, rate)) + QLatin1Char(';');
    if (acting(pipeline.bsf2, rate) != 0)
        text += QStringLiteral("BS2:") + oneDecimal(pipeline.bsf2) + QLatin1Char(';');
    if (edfWriter)
        edfWriter->addAnnotation(text, -1, -1);
    if (rawBdfWriter)
        rawBdfWriter->addAnnotation(text, -1, -1);
}

void VorbexRecorder::setIsRecording(bool value)
{
    recording = value;
    emit hub.isRecordingChanged(value);
}

std::optional<VorbexRecorder::RecordLayout> VorbexRecorder::recordLayoutFor(double rate)
{
    // Within the tolerance of a device's own clock (20 ppm, 1.7 s a day).
    constexpr double kTolerance = 2e-5;
    // The header writes a record's length in 8 characters.
    constexpr int kDurationCharacters = 8;
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    const auto fits = [rate](int samples, qint64 units) -> std::optional<RecordLayout> {
        if (samples < 1 || units < 1)
            return std::nullopt;
        const double written = double(samples) * double(EDF_TIME_UNITS_PER_SECOND) / double(units);
        if (std::abs(written - rate) > rate * kTolerance)
            return std::nullopt;
        return RecordLayout{samples, units};
    };
    const auto tenths = [&](int count) {
        const double samples = std::round(rate * count / 10.0);
        return samples > double(std::numeric_limits<int>::max())
                   ? std::nullopt
                   : fits(int(samples), qint64(count) * (EDF_TIME_UNITS_PER_SECOND / 10));
    };
    if (const auto second = tenths(10))
        return second;
    // The zeros that complete the last record were never measured, so a
    // record lasts a second at most (333.33 Hz: 100 samples in 0.3 s).
    for (int count = 1; count < 10; ++count) {
        if (const auto layout = tenths(count))
            return layout;
    }
    // No tenth of a second holds a whole number of samples (999.9 Hz): as
    // many whole samples as a second holds, in a record as long as they
    // last, to the microsecond (999 samples in 0.999099 s). Below 1 Hz a
    // record holds one sample, so nothing is ever padded.
    const double samples = rate >= 1 ? std::floor(rate) : 1.0;
    if (samples > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    const double seconds = samples / rate;
    int wholeDigits = 1;
    for (double limit = 10; seconds >= limit; limit *= 10)
        ++wholeDigits;
    // Digits, point and decimals within the field; no decimal needs no point.
    const int decimals = std::clamp(kDurationCharacters - wholeDigits - 1, 0, 7);
    if (wholeDigits > kDurationCharacters)
        return std::nullopt;
    qint64 step = EDF_TIME_UNITS_PER_SECOND;
    for (int d = 0; d < decimals; ++d)
        step /= 10;
    const double units = std::round(seconds * double(EDF_TIME_UNITS_PER_SECOND) / double(step)) * double(step);
    return fits(int(samples), qint64(units));
}

EDFWriter *VorbexRecorder::openRecordWriter(const QString &path, const QList<QString> &names,
                                            const RecordLayout &layout, const QMap<QString, float> &prefilters,
                                            QString &reason)
{
    if (names.isEmpty()) {
        reason = QCoreApplication::translate("VorbexRecorder", "there is no channel to record");
        return nullptr;
    }
    if (names.size() > EDF_MAX_SIGNALS) {
        reason = QCoreApplication::translate("VorbexRecorder", "%1 channels are more than a record file holds (%2)")
                     .arg(names.size())
                     .arg(EDF_MAX_SIGNALS);
        return nullptr;
    }
    auto writer = std::make_unique<EDFWriter>(path, names, layout.samples, prefilters, QList<double>());
    if (!writer->isFileOpen()) {
        reason = QCoreApplication::translate("VorbexRecorder", "the file cannot be created");
        return nullptr;
    }
    if (layout.units != EDF_TIME_UNITS_PER_SECOND && !writer->setRecordDuration(layout.units)) {
        writer->close(false);
        QFile::remove(path);
        reason = QCoreApplication::translate("VorbexRecorder", "the file does not take records of %1 s").arg(double(layout.units) / 1e7);
        return nullptr;
    }
    return writer.release();
}

QString VorbexRecorder::startRecord(QString path, bool full)
{
    stopRecord();
    recordPaused = false;
    pausedForReconnect = false;
    if (hub.packetPipeline->currentDeviceFrequency <= 0)
        return QString();

    if (path.isEmpty()) {
        const QString folder = dataFolder.isEmpty() ? QString() : FileUtilities::FolderSlash(dataFolder);
        path = folder + TextHelper::DateTimeFileString(NClock::currentDateTime(), true);
    } else {
        FileUtilities::createIfNotExists(QFileInfo(path).absolutePath());
    }
    if (path.endsWith(QLatin1String(".edf"), Qt::CaseInsensitive))
        path.chop(4);
    const QString base = path;

    // Only what acts: a filter at or above half the device's rate passes the
    // signal through, and the record must not claim it.
    QMap<QString, float> prefilters;
    const double rate = hub.packetPipeline->currentDeviceFrequency;
    if (acting(hub.packetPipeline->hpf, rate) > 0)
        prefilters.insert(QStringLiteral("HP"), hub.packetPipeline->hpf);
    if (acting(hub.packetPipeline->lpf, rate) > 0)
        prefilters.insert(QStringLiteral("LP"), hub.packetPipeline->lpf);
    if (acting(hub.packetPipeline->bsf, rate) > 0)
        prefilters.insert(QStringLiteral("BS"), hub.packetPipeline->bsf);
    if (acting(hub.packetPipeline->bsf2, rate) > 0)
        prefilters.insert(QStringLiteral("BS2"), hub.packetPipeline->bsf2);

    const QList<QString> names = hub.packetPipeline->montageChannelNames();
    // A rate cut to whole samples per second would stretch the record's time
    // (333.33 Hz written as 333 Hz); a rate no record fits is refused.
    const QString edfPath = base + QStringLiteral(".edf");
    const std::optional<RecordLayout> layout = recordLayoutFor(hub.packetPipeline->currentDeviceFrequency);
    QString reason;
    if (!layout) {
        reason = QCoreApplication::translate("VorbexRecorder", "no record holds a whole number of samples at %1 Hz")
                     .arg(hub.packetPipeline->currentDeviceFrequency);
    } else {
        edfWriter = openRecordWriter(edfPath, names, *layout, prefilters, reason);
    }
    if (!edfWriter) {
        // No record without its signal file: the caller learns why.
        reportWriterFailure(edfPath, reason);
        return QString();
    }
    recordBasePath = base;
    recordExtraFiles.clear();
    logWriteFailed = false;
    // Where things lie in the record is measured on the monotonic clock; the
    // date and time the record started at only dates it.
    const qint64 clockStart = NClock::monotonicMs();
    recordStartMonoMs = clockStart;
    recordStartWallMs = NClock::currentMSecsSinceEpoch();
    edfWriter->takeStartTime(clockStart);
    timeline.start(rate, clockStart);
    recordChannels = int(names.size());
    heldPackets.clear();
    writes.clear();
    // A tenth of a second of samples at a time: a slice of the window's
    // time ends within a few ms of its length.
    zeroBlock = QList<float>(qsizetype(std::max(1.0, std::ceil(rate / 10.0))) * recordChannels, 0.0f);
    wroteSignal = false;

    const QDateTime started = QDateTime::fromMSecsSinceEpoch(recordStartWallMs);
    PatientInfo info;
    info.equipment = hub.runningDevice ? hub.runningDevice->name() : QString();
    info.startYear = started.date().year();
    info.startMonth = started.date().month();
    info.startDay = started.date().day();
    info.startHour = started.time().hour();
    info.startMinute = started.time().minute();
    info.startSecond = started.time().second();
    info.startMillisecond = started.time().msec();
    emit hub.fillPatientInfoBeforeRecord(info);
    edfWriter->setPatientInfo(info);

    if (recordRawEdf && full) {
        const QString rawPath = base + QStringLiteral(".raw.bdf");
        rawBdfWriter = openRecordWriter(rawPath, names, *layout, {}, reason);
        if (!rawBdfWriter)
            reportWriterFailure(rawPath, reason);
    }

    if (recordTdf) {
        QMap<QString, QVariant> extra;
        for (const MontageChannel &channel : std::as_const(hub.packetPipeline->montage)) {
            extra.insert(channel.name + QStringLiteral("_LPF"), QString::number(channel.lp, 'f', 2));
            extra.insert(channel.name + QStringLiteral("_HPF"), QString::number(channel.hp, 'f', 2));
            extra.insert(channel.name + QStringLiteral("_BSF"), QString::number(channel.bs, 'f', 2));
        }
        tdfWriter = new TextDataFile(base + QStringLiteral(".tdf"));
        if (tdfWriter->openForWrite(names, hub.packetPipeline->currentDeviceFrequency, extra)) {
            recordTdfPath = base + QStringLiteral(".tdf");
        } else {
            delete std::exchange(tdfWriter, nullptr);
            reportWriterFailure(base + QStringLiteral(".tdf"), QCoreApplication::translate("VorbexRecorder", "the file cannot be created"));
        }
    }

    if (recordZvd && full) {
        QStringList columns;
        for (CustomBCIAlgorithm *algorithm : std::as_const(hub.analysis->customAlgorithms))
            columns << algorithm->name();
        emit hub.fillZVDHeaders(columns);
        zvdWriter = new ZVDWriter(&hub);
        zvdWriter->start(base + QStringLiteral(".zvd"), names, columns, true);
    }

    setIsRecording(true);
    // Until the stop, no file action of the records page replaces, moves or
    // removes what the writers write into.
    QStringList held{edfWriter->path(), base + QStringLiteral(".log")};
    if (rawBdfWriter)
        held << rawBdfWriter->path();
    if (zvdWriter)
        held << base + QStringLiteral(".zvd");
    if (!recordTdfPath.isEmpty())
        held << recordTdfPath;
    FilesInUse::hold(held);
    const QDateTime now = logTimeNow();
    const qint64 startMs = now.toMSecsSinceEpoch();
    if (hub.runningDevice)
        addLogItem(hub.runningDevice->name(), QStringLiteral("Device"), now);
    addLogItem(now, QStringLiteral("Date"), now);
    addLogItem(startMs, QStringLiteral("Timestamp"), now);
    addLogItem(hub.packetPipeline->currentDeviceFrequency, QStringLiteral("Frequency"), now);
    addLogItem(QStringList(names).join(QLatin1Char(',')), QStringLiteral("Channels"), now);
    addLogItem(int(names.size()), QStringLiteral("ChannelCount"), now);
    addLogItem(hub.packetPipeline->hpf, QStringLiteral("HPF"), now);
    addLogItem(hub.packetPipeline->lpf, QStringLiteral("LPF"), now);
    addLogItem(hub.packetPipeline->bsf, QStringLiteral("BSF"), now);
    addLogItem(hub.packetPipeline->bsf2, QStringLiteral("BSF2"), now);

    const QList<VorbexLogItem> kept = std::exchange(pendingLogItems, {});
    for (const VorbexLogItem &item : kept) {
        if (std::abs(item.time - clockStart) >= kLogReplayWindowMs)
            continue;
        addLogItem(item.text, item.key, logTimeNow());
        if (item.annotation && edfWriter)
            edfWriter->addAnnotation(item.text, 0, item.duration);
    }

    emit hub.recordStarted(edfPath);
    return edfPath;
}

bool VorbexRecorder::pauseRecord()
{
    if (!recording || recordPaused)
        return false;
    pauseStartMs = NClock::monotonicMs();
    // What came before the pause belongs before it, a stretch without
    // samples up to it included.
    enqueue(timeline.settle(pauseStartMs, RecordTimeline::kGapMs));
    writeQueued(false);
    timeline.pause(pauseStartMs);
    if (edfWriter)
        edfWriter->pauseRecord();
    if (rawBdfWriter)
        rawBdfWriter->pauseRecord();
    addLogItem(QString(), QStringLiteral("RECORD_PAUSE"), logTimeNow());
    recordPaused = true;
    emit hub.recordPaused();
    return true;
}

bool VorbexRecorder::pauseForReconnect()
{
    if (!recording || recordPaused)
        return false;
    // The record's clock and the writers' go on: the time the device is
    // away is part of the record, written when it continues.
    pauseStartMs = NClock::monotonicMs();
    addLogItem(QString(), QStringLiteral("RECORD_PAUSE"), logTimeNow());
    recordPaused = true;
    pausedForReconnect = true;
    emit hub.recordPaused();
    return true;
}

bool VorbexRecorder::continueRecord(QString label)
{
    if (!recording || !recordPaused)
        return false;
    const qint64 now = NClock::monotonicMs();
    const bool reconnect = std::exchange(pausedForReconnect, false);
    if (reconnect) {
        // Everything since the device's last sample, however short.
        enqueue(timeline.settle(now, 0));
        writeQueued(false);
    }
    recordPaused = false;
    const QString length = oneDecimal(double(now - pauseStartMs) / 1000.0) + QLatin1Char('s');
    if (label.isEmpty())
        label = QStringLiteral("PAUSED");
    addLogItem(length, label, logTimeNow());
    addLogItem(QString(), QStringLiteral("RECORD_CONTINUE"), logTimeNow());
    if (!reconnect) {
        timeline.resume(now);
        if (edfWriter)
            edfWriter->continueRecord();
        if (rawBdfWriter)
            rawBdfWriter->continueRecord();
    }
    addAnnotation(label + QLatin1Char(' ') + length, -1, -1);
    emit hub.recordContinued();
    return true;
}

QStringList VorbexRecorder::stopRecord()
{
    if (!recording) {
        recordDurationSeconds = 0;
        return {};
    }
    // The record lasts until now: a device silent since its last samples
    // leaves a stretch not recorded at the end. Everything decided is
    // written before the files close.
    enqueue(timeline.settle(NClock::monotonicMs(), RecordTimeline::kGapMs));
    writeQueued(true);
    recordDurationSeconds = 0;
    addLogItem(QString(), QStringLiteral("StopRecord"), logTimeNow());

    QStringList paths;
    float duration = 0;
    // A writer that failed on the way was closed then; its file holds the
    // seconds it wrote before.
    if (edfWriter) {
        paths << edfWriter->path();
        if (edfWriter->isFileOpen())
            edfWriter->close(true);
        duration = edfWriter->getDurationSeconds();
        delete std::exchange(edfWriter, nullptr);
    }
    if (rawBdfWriter) {
        paths << rawBdfWriter->path();
        if (rawBdfWriter->isFileOpen())
            rawBdfWriter->close(true);
        delete std::exchange(rawBdfWriter, nullptr);
    }
    if (tdfWriter) {
        tdfWriter->close();
        delete std::exchange(tdfWriter, nullptr);
    }
    // Listed also when its writer failed on the way.
    const QString tdfPath = std::exchange(recordTdfPath, QString());
    paths << recordBasePath + QStringLiteral(".log");
    setIsRecording(false);
    if (zvdWriter) {
        zvdWriter->stopWriting();
        paths << zvdWriter->path();
        std::exchange(zvdWriter, nullptr)->deleteLater();
    }
    paths << recordExtraFiles;
    if (!tdfPath.isEmpty())
        paths << tdfPath;

    FilesInUse::release(paths);
    QStringList existing;
    for (const QString &path : std::as_const(paths)) {
        if (QFileInfo(path).isFile())
            existing << path;
    }
    emit hub.recordStopped(existing, duration);
    recordPaused = false;
    pausedForReconnect = false;
    return existing;
}

bool VorbexRecorder::addFileToRecord(const QString &suffix, const QByteArray &data)
{
    if (recordBasePath.isEmpty())
        return false;
    // The suffix only names a file beside the record's own: never another
    // folder, and never one of the files the record writes itself.
    static const QStringList ownSuffixes{QStringLiteral("edf"), QStringLiteral("raw.bdf"), QStringLiteral("bdf"),
                                         QStringLiteral("tdf"), QStringLiteral("log"),     QStringLiteral("zvd"),
                                         QStringLiteral("settings")};
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('\\'))
        || suffix.contains(QLatin1String("..")) || ownSuffixes.contains(suffix, Qt::CaseInsensitive)) {
        VorbexCore::consoleLine(QStringLiteral("Refused record file suffix: ") + suffix);
        return false;
    }
    const QString path = recordBasePath + QLatin1Char('.') + suffix;
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size()
                         && file.flush();
    const QString error = file.errorString();
    file.close();
    // Listed either way: a file cut short still belongs to the record.
    recordExtraFiles.append(path);
    if (!written)
        reportWriterFailure(path, error);
    return written;
}

bool VorbexRecorder::addLogItem(const QVariant &value, const QString &key, const QDateTime &time)
{
    if (recording && !recordBasePath.isEmpty()) {
        QFile file(recordBasePath + QStringLiteral(".log"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QString line = QString::number(time.toMSecsSinceEpoch()) + QLatin1Char('\t') + escapeLogField(key)
                                 + QLatin1Char('\t') + escapeLogField(value.toString()) + QStringLiteral("\r\n");
            const QByteArray bytes = line.toUtf8();
            const bool written = file.write(bytes) == bytes.size() && file.flush();
            file.close();
            if (written) {
                GlobalConsole::writeLine(line, NClock::currentDateTime());
                return true;
            }
        }
        // Once per record, as a failed writer is: every later item would fail
        // alike.
        if (!std::exchange(logWriteFailed, true))
            reportWriterFailure(file.fileName(), file.errorString());
    } else if (!recording) {
        const qint64 now = NClock::monotonicMs();
        // Only items a record starting now could still take in are kept.
        pendingLogItems.removeIf(
            [now](const VorbexLogItem &item) { return now - item.time >= kLogReplayWindowMs; });
        VorbexLogItem item;
        item.time = now;
        item.text = value.toString();
        item.key = key;
        item.annotation = key == kAnnotationKey;
        pendingLogItems.append(item);
    }
    qWarning().noquote() << "Unable to put log: REC - " << recording << ", FILE: " << recordBasePath;
    return false;
}

QDateTime VorbexRecorder::logTime(qint64 monotonicMs) const
{
    return QDateTime::fromMSecsSinceEpoch(recordStartWallMs + (monotonicMs - recordStartMonoMs));
}

QDateTime VorbexRecorder::logTimeNow() const
{
    return recording ? logTime(NClock::monotonicMs()) : NClock::currentDateTime();
}

int VorbexRecorder::addAnnotation(const QString &text, int position, int duration)
{
    // The files record nothing during the user's pause and place a mark
    // made in it where the pause began; the log says the same, so every
    // reader of the record finds the mark at one place inside it. A lost
    // device's absence is part of the record: a mark made in it lies at its
    // time.
    const QDateTime at = recording && recordPaused && !pausedForReconnect ? logTime(pauseStartMs) : logTimeNow();
    addLogItem(text, kAnnotationKey, at);
    const QString latin = TextHelper::translit(text);
    const int length = std::max(0, duration);
    if (edfWriter) {
        const int used = edfWriter->addAnnotation(latin, position, length);
        emit hub.newAnnotation(text, used);
    }
    if (rawBdfWriter)
        rawBdfWriter->addAnnotation(latin, position, length);
    return -1;
}

void VorbexRecorder::reportWriterFailure(const QString &path, const QString &reason)
{
    VorbexCore::consoleLine(QStringLiteral("Record file not written: ") + path + QStringLiteral(" (") + reason
                + QLatin1Char(')'));
    emit hub.recordWriterFailed(path, reason);
}

void VorbexRecorder::takePacket(const VorbexPacket &packet)
{
    const QList<QList<float>> &filtered = packet.result.data;
    const qint64 samples = filtered.isEmpty() ? 0 : filtered.first().size();
    heldPackets.push_back(Write{0, filtered, packet.raw});
    enqueue(timeline.arrive(NClock::monotonicMs(), samples));
    writeQueued(false);
}

void VorbexRecorder::enqueue(const QList<RecordTimeline::Step> &steps)
{
    for (const RecordTimeline::Step &step : steps) {
        if (step.gapSamples > 0) {
            markGap(step);
            writes.push_back(Write{step.gapSamples, {}, {}});
        }
        for (int i = 0; i < step.packets && !heldPackets.empty(); ++i) {
            writes.push_back(std::move(heldPackets.front()));
            heldPackets.pop_front();
        }
    }
}

void VorbexRecorder::markGap(const RecordTimeline::Step &step)
{
    const qint64 at = timeline.positionMs(step.gapStart);
    const qint64 length = timeline.positionMs(step.gapStart + step.gapSamples) - at;
    const QString seconds = oneDecimal(double(length) / 1000.0) + QLatin1Char('s');
    const QString text = kNotRecorded + QLatin1Char(' ') + seconds;
    // The log line at the time the stretch began, as the files place it.
    addLogItem(seconds, kNotRecorded, logTime(timeline.clockTimeMs(at)));
    if (edfWriter) {
        edfWriter->addAnnotation(text, int(at), int(length));
        emit hub.newAnnotation(text, int(at));
    }
    if (rawBdfWriter)
        rawBdfWriter->addAnnotation(text, int(at), int(length));
}

void VorbexRecorder::writeQueued(bool all)
{
    // A slice is on its way from the event loop: one slice per turn.
    if (!all && writeScheduled)
        return;
    QElapsedTimer spent;
    spent.start();
    while (!writes.empty()) {
        if (!all && spent.elapsed() >= kWriteSliceMs) {
            if (!std::exchange(writeScheduled, true)) {
                QMetaObject::invokeMethod(
                    &hub,
                    [this] {
                        writeScheduled = false;
                        writeQueued(false);
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        Write &write = writes.front();
        if (write.gapSamples > 0) {
            const qint64 slice = recordChannels > 0 ? zeroBlock.size() / recordChannels : 0;
            const auto n = int(std::min(write.gapSamples, std::max<qint64>(1, slice)));
            writeZeros(n);
            write.gapSamples -= n;
            if (write.gapSamples > 0)
                continue;
        } else {
            writeBlock(write.filtered, write.raw);
        }
        writes.pop_front();
    }
    if (std::exchange(wroteSignal, false) && edfWriter) {
        recordDurationSeconds = int(edfWriter->getDurationSeconds());
        emit hub.recordDurationChanged(float(recordDurationSeconds));
    }
}

void VorbexRecorder::writerFailed(const QString &path, const QString &reason)
{
    reportWriterFailure(path, reason.isEmpty() ? QCoreApplication::translate("VorbexCore", "write failed") : reason);
}

void VorbexRecorder::writeBlock(const QList<QList<float>> &filtered, const QList<QList<float>> &raw)
{
    feed(edfWriter, [&](EDFWriter &writer) { return writer.writeData(filtered); });
    feed(rawBdfWriter, [&](EDFWriter &writer) { return writer.writeData(raw); });
    feedText([&](TextDataFile &file) { return file.writeMultiSamples(filtered); });
}

void VorbexRecorder::writeZeros(int samples)
{
    if (samples <= 0 || recordChannels <= 0)
        return;
    // Every file keeps the record's time: the text file as rows of zeros
    // (it has no place for a mark), the EDF files marked.
    const auto zeros = [&](EDFWriter &writer) { return writer.writeData(samples, zeroBlock.constData()); };
    feed(edfWriter, zeros);
    feed(rawBdfWriter, zeros);
    feedText([&](TextDataFile &file) {
        return file.writeMultiSamples(QList<QList<float>>(recordChannels, QList<float>(samples, 0.0f)));
    });
}

void VorbexRecorder::feed(EDFWriter *writer, const std::function<bool(EDFWriter &)> &write)
{
    // A writer that fails once is closed and fed no more: its file keeps what
    // it wrote and stays one of the record's files, with the seconds it
    // holds, and the other files of the record go on.
    if (!writer || !writer->isFileOpen())
        return;
    if (write(*writer) || !writer->hasWriteFailed()) {
        if (writer == edfWriter)
            wroteSignal = true;
        return;
    }
    writerFailed(writer->path(), writer->writeErrorText());
    writer->close(false);
}

void VorbexRecorder::feedText(const std::function<bool(TextDataFile &)> &write)
{
    if (!tdfWriter || write(*tdfWriter))
        return;
    writerFailed(recordBasePath + QStringLiteral(".tdf"), tdfWriter->writeErrorText());
    tdfWriter->close();
    delete std::exchange(tdfWriter, nullptr);
}
