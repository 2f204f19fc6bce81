#include "EDFVirtualDevice.h"

#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "GlobalConsole.h"
#include "NTimer.h"
#include "PhysicalUnit.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kPlayerTickMs = 40;
// Samples of all channels together in one read-ahead window: 1 MB of floats,
// about half a minute of 8 channels at 1 kHz. Two windows at most are held.
constexpr qint64 kWindowValues = qint64(1) << 18;
// Fewer per channel would make the reads too small to pay for their seeks.
constexpr qint64 kMinWindowSamples = 1024;
// Bytes of data records a worker reads at once, asking between the reads
// whether it is still wanted.
constexpr qint64 kReadBytes = qint64(1) << 18;
// The depot's owner key of every player.
const QString kDepoOwner = QStringLiteral("EDFVirtualDevice");

qint64 &sharedPosition()
{
    static qint64 position = 0;
    return position;
}

std::function<void(qint64)> &beforeRead()
{
    static std::function<void(qint64)> hook;
    return hook;
}

void reportPlayback(const QString &text)
{
    qDebug().noquote() << text;
    GlobalConsole::writeItem(text);
}

} // namespace

struct EDFVirtualDevice::Source
{
    QString path;
    edf_record_layout_struct layout{};
    int channels = 0;
    qint64 length = 0;          // samples per channel
    bool negated = false;       // the file stores its samples negated
    QList<float> microvoltFactors; // per channel, from the signal's unit
};

const QString EDFVirtualDevice::deviceName = QStringLiteral("EDFVirtualDevice");

EDFVirtualDevice::EDFVirtualDevice(QObject *parent) : AbstractDevice(parent)
{
    AbstractDevice::deviceName = EDFVirtualDevice::deviceName;
    dataTimer = new NTimer(this);
    dataTimer->setInterval(kPlayerTickMs);
    connections << connect(dataTimer, &QTimer::timeout, this, &EDFVirtualDevice::onDataTimer);
    // A file is always at hand: the player never waits for a connection.
    setConnectedState(CONNECTED);
}

EDFVirtualDevice::~EDFVirtualDevice()
{
    dropOpening();
    dropWindows();
}

void EDFVirtualDevice::setPath(const QString &path)
{
    dropOpening();
    dropWindows();
    forgetDescription();
    filePath = path;
    reopened = false;
    beginOpening();
}

void EDFVirtualDevice::beginOpening()
{
    const quint64 generation = ++openingGeneration;
    describing = true;
    opening = EDFReaderOpening::pending(filePath);
    ownsOpening = !opening;
    if (!opening && EDFReaderDepo::Instance()->openedFiles().contains(filePath)) {
        // Open elsewhere in the program: its reader is at hand, and the file
        // layer would refuse a worker a second handle on the file.
        QMetaObject::invokeMethod(
            this, [this, generation] { onOpened(generation); }, Qt::QueuedConnection);
        return;
    }
    if (ownsOpening)
        opening = new EDFReaderOpening(filePath, this);
    if (opening->isDone()) {
        QMetaObject::invokeMethod(
            this, [this, generation] { onOpened(generation); }, Qt::QueuedConnection);
        return;
    }
    openingConnections << connect(opening, &EDFReaderOpening::opened, this,
                                  [this, generation] { onOpened(generation); });
    // Another's opening may be taken or dropped before it is done.
    openingConnections << connect(
        opening, &QObject::destroyed, this, [this, generation] { onOpened(generation); }, Qt::QueuedConnection);
}

void EDFVirtualDevice::onOpened(quint64 generation)
{
    if (generation != openingGeneration || !describing)
        return;
    openingConnections.clear();
    const QPointer<EDFReaderOpening> done = std::exchange(opening, nullptr);
    QString why;
    EDFReader *opened = nullptr;
    if (done) {
        why = done->errorText();
        opened = done->takeReader();
        // Not at once: it may be emitting.
        if (ownsOpening)
            done->deleteLater();
    }
    if (opened) {
        describe(*opened);
        // Others that waited for the same opening (a record the records page
        // opens) find its reader in the depot: the take is handed back once
        // they had their turn.
        EDFReaderDepo *depot = EDFReaderDepo::Instance();
        const QPointer<EDFReader> shared = depot->adopt(filePath, kDepoOwner, opened);
        QMetaObject::invokeMethod(
            depot,
            [depot, shared, path = filePath] {
                // A null pointer: the depot has ended every take of the file.
                if (shared)
                    depot->close(path, kDepoOwner);
            },
            Qt::QueuedConnection);
    } else if (!why.isEmpty()) {
        refuse(why);
    } else if (!describeFromDepot()) {
        // Let go (the file is being moved or removed), or dropped by another
        // before it was done: opened once more, which tells what became of
        // it.
        if (!std::exchange(reopened, true)) {
            beginOpening();
            return;
        }
        refuse(tr("the file cannot be opened"));
    }
    describing = false;
    emit channelsChanged();
}

bool EDFVirtualDevice::describeFromDepot()
{
    EDFReaderDepo *depot = EDFReaderDepo::Instance();
    if (EDFReaderOpening::pending(filePath) || !depot->openedFiles().contains(filePath))
        return false;
    const EDFReader *reader = depot->reader(filePath, kDepoOwner);
    // Closed for everyone (closeAll): spent.
    const bool open = reader->isFileOpened();
    if (open)
        describe(*reader);
    depot->close(filePath, kDepoOwner);
    return open;
}

void EDFVirtualDevice::describe(const EDFReader &file)
{
    forgetDescription();
    const int channels = file.channelAmount();
    const qint64 length = file.lengthSamples();
    // The rate from the record's own numbers: samplingRate() is rounded to
    // float, and the clock should pace the file exactly.
    const double rate = file.recordDuration() > 0
                            ? double(file.samplesPerRecord()) * EDF_TIME_UNITS_PER_SECOND / double(file.recordDuration())
                            : 0.0;
    QString reason;
    auto description = std::make_shared<Source>();
    if (channels <= 0)
        reason = tr("it holds no signals");
    else if (length <= 0)
        reason = file.isFileCut() ? tr("it was cut short before its first complete data record")
                                  : tr("it holds no samples");
    // Played, it would loop over its first seconds as if they were all.
    else if (file.declaredRecords() > file.dataRecords())
        reason = file.shortfallText();
    else if (!(rate > 0.0))
        reason = tr("it gives no sampling rate");
    for (int i = 1; i < channels && reason.isEmpty(); ++i) {
        // One device plays every channel at one rate: a slower signal would
        // play too fast and run out before the others.
        if (file.lengthSamples(i) != length)
            reason = tr("its signals have different sampling rates");
    }
    if (reason.isEmpty() && (!file.recordLayout(&description->layout) || description->layout.signal_count < channels))
        reason = tr("the file cannot be read");
    if (!reason.isEmpty()) {
        refuse(reason);
        return;
    }

    description->path = filePath;
    description->channels = channels;
    description->length = length;
    description->negated = file.storesNegated();
    for (int i = 0; i < channels; ++i) {
        deviceChannelNames.append(file.getChannelName(i).trimmed());
        description->microvoltFactors.append(float(PhysicalUnit::microvoltFactor(file.dimension(i))));
    }
    deviceChannelCount = channels;
    deviceSamplingRate = file.samplingRate();
    sampleClock.setRate(rate);
    fileLength = length;
    source = std::move(description);
}

void EDFVirtualDevice::forgetDescription()
{
    deviceChannelNames.clear();
    deviceChannelCount = 0;
    fileLength = 0;
    source.reset();
}

void EDFVirtualDevice::dropOpening()
{
    ++openingGeneration;
    describing = false;
    openingConnections.clear();
    EDFReaderOpening *dropped = std::exchange(opening, nullptr);
    if (!dropped || !ownsOpening)
        return;
    // Not waited for: a day-long file's opening takes seconds. Others that
    // share it still hear from it; the reader nobody took is closed as it
    // goes.
    if (dropped->isDone()) {
        dropped->deleteLater();
        return;
    }
    dropped->setParent(QCoreApplication::instance());
    connect(dropped, &EDFReaderOpening::opened, dropped, &QObject::deleteLater);
}

void EDFVirtualDevice::refuse(const QString &reason)
{
    forgetDescription();
    reportPlayback(QStringLiteral("EDFVirtualDevice: cannot play \"%1\": %2").arg(filePath, reason));
    emit playbackFailed(filePath, reason);
}

void EDFVirtualDevice::open()
{
    start(0);
}

bool EDFVirtualDevice::start(int)
{
    if (deviceChannelCount <= 0)
        return false;
    // The time since the last tick before a stop is not owed: without this
    // the first tick would deliver the whole stopped time in one block.
    sampleClock.restart();
    owed = 0;
    dataTimer->start();
    // Read before the first samples are due.
    const qint64 position = sharedPosition();
    if (position < fileLength && !holds(position, 1))
        requestWindow(position, 1);
    return true;
}

bool EDFVirtualDevice::stop()
{
    dataTimer->stop();
    owed = 0;
    return true;
}

void EDFVirtualDevice::close()
{
    stop();
    dropOpening();
    dropWindows();
}

bool EDFVirtualDevice::hasBattery() const
{
    return false;
}

bool EDFVirtualDevice::hasImpedance() const
{
    return false;
}

QString EDFVirtualDevice::deviceType() const
{
    return EDFVirtualDevice::deviceName;
}

QString EDFVirtualDevice::deviceVersion() const
{
    return QStringLiteral("1");
}

void EDFVirtualDevice::setPublicName(const QString &name)
{
    AbstractDevice::deviceName = name;
}

void EDFVirtualDevice::resetSharedState()
{
    sharedPosition() = 0;
}

void EDFVirtualDevice::setBeforeRead(std::function<void(qint64)> hook)
{
    beforeRead() = std::move(hook);
}

void EDFVirtualDevice::onDataTimer()
{
    calcSampleOnPack();
    if (deviceChannelCount <= 0)
        return;
    // A read late by longer than the clock ever catches up on costs the
    // samples beyond that, as a device's stalled link would.
    const qint64 mostOwed = qint64(sampleClock.samplesPerMs() * SampleClock::kMaxCatchUpMs);
    owed = std::min(owed + samplesDue, std::max<qint64>(mostOwed, samplesDue));
    if (owed <= 0)
        return;
    qint64 &position = sharedPosition();
    const qint64 start = position;
    // A position left at or past the end by a longer file of an earlier
    // player gives a block without samples, then the start of this file.
    const qint64 count = start < fileLength ? std::min(owed, fileLength - start) : 0;
    if (!current.holds(start) && next.holds(start)) {
        current = std::move(next);
        next = Window();
    }
    if (count > 0 && !holds(start, count)) {
        // Not read yet: they go out with a later tick, once the window that
        // goes on from the current one (or from this sample) is read.
        const qint64 from = current.holds(start) ? current.end() : start;
        if (next.start != from)
            next = Window();
        requestWindow(from, start + count - from);
        return;
    }
    QList<QList<float>> block(deviceChannelCount);
    if (count > 0) {
        // From the current window, and on into the next one.
        for (const Window *window : {&current, &next}) {
            const qint64 from = std::max(start, window->start);
            const qint64 to = std::min(start + count, window->end());
            if (from >= to)
                continue;
            for (int c = 0; c < deviceChannelCount; ++c)
                block[c] += window->samples[c].mid(qsizetype(from - window->start), qsizetype(to - from));
        }
    }
    position = start + owed;
    if (position >= fileLength)
        position = 0;
    owed = 0;
    if (!current.holds(position) && next.holds(position)) {
        current = std::move(next);
        next = Window();
    }
    readAhead();
    emitSample(block);
}

void EDFVirtualDevice::calcSampleOnPack()
{
    samplesDue = sampleClock.tick();
}

bool EDFVirtualDevice::holds(qint64 start, qint64 count) const
{
    qint64 sample = start;
    const qint64 end = start + count;
    for (const Window *window : {&current, &next}) {
        if (window->holds(sample))
            sample = window->end();
    }
    return sample >= end;
}

void EDFVirtualDevice::requestWindow(qint64 from, qint64 count)
{
    if (readingFrom == from || !source)
        return;
    reading.abandon();
    readingFrom = from;
    const qint64 length = std::min(fileLength - from, std::max(count, windowSamples()));
    reading.start(
        this, QStringLiteral("EDF playback read"),
        [description = source, from, length, hook = beforeRead()](const BackgroundWork::Control &control) {
            if (hook)
                hook(from);
            return readWindow(*description, from, length, control);
        },
        [this](Window window) { onWindowRead(std::move(window)); });
}

void EDFVirtualDevice::onWindowRead(Window window)
{
    readingFrom = -1;
    if (!window.failure.isEmpty()) {
        stopPlaying(window.failure);
        return;
    }
    // The window that plays now, or the one after it.
    if (current.holds(sharedPosition()) && !window.holds(sharedPosition())) {
        next = std::move(window);
    } else {
        current = std::move(window);
        next = Window();
    }
    readAhead();
}

void EDFVirtualDevice::readAhead()
{
    if (readingFrom >= 0 || next.size() > 0 || current.size() == 0)
        return;
    const qint64 from = current.end() < fileLength ? current.end() : 0;
    // A file within one window is read once.
    if (current.holds(from))
        return;
    requestWindow(from, 1);
}

void EDFVirtualDevice::dropWindows()
{
    reading.abandon();
    readingFrom = -1;
    current = Window();
    next = Window();
    owed = 0;
}

qint64 EDFVirtualDevice::windowSamples() const
{
    return std::max(kMinWindowSamples, kWindowValues / std::max(deviceChannelCount, 1));
}

void EDFVirtualDevice::stopPlaying(const QString &why)
{
    dataTimer->stop();
    owed = 0;
    reportPlayback(QStringLiteral("EDFVirtualDevice: playing \"%1\" stopped: %2").arg(filePath, why));
    emit playbackFailed(filePath, why);
}

EDFVirtualDevice::Window EDFVirtualDevice::readWindow(const Source &source, qint64 from, qint64 count,
                                                      const BackgroundWork::Control &control)
{
    Window window;
    window.start = from;
    const edf_record_layout_struct &layout = source.layout;
    const qint64 perRecord = layout.signal_layout[0].samples_per_record;
    const qint64 end = std::min(from + count, source.length);
    if (perRecord <= 0 || from >= end)
        return window;
    // Opened as a file, a FIFO put in its place would hold the worker for
    // good. (RegularFile::open() would say so on the console, which is the
    // window's thread's.)
    const QString kind = RegularFile::specialKind(source.path);
    if (!kind.isEmpty()) {
        window.failure = tr("not a file: %1").arg(kind);
        return window;
    }
    QFile file(source.path);
    if (!file.open(QIODevice::ReadOnly)) {
        window.failure = file.errorString();
        return window;
    }
    QList<QList<float>> samples(source.channels);
    for (QList<float> &channel : samples)
        channel.resize(qsizetype(end - from));
    const qint64 firstRecord = from / perRecord;
    const qint64 endRecord = std::min<qint64>(layout.records, (end + perRecord - 1) / perRecord);
    const qint64 recordsPerRead = std::max<qint64>(1, kReadBytes / std::max<qint64>(layout.record_bytes, 1));
    std::vector<double> decoded(static_cast<size_t>(perRecord));
    QByteArray bytes;
    for (qint64 record = firstRecord; record < endRecord; record += recordsPerRead) {
        if (control.stopped())
            return {};
        const qint64 records = std::min(recordsPerRead, endRecord - record);
        const qint64 size = records * layout.record_bytes;
        bytes.resize(qsizetype(size));
        if (!file.seek(layout.header_bytes + record * layout.record_bytes) || file.read(bytes.data(), size) != size) {
            window.failure = tr("signal %1 cannot be read from sample %2").arg(0).arg(record * perRecord);
            return window;
        }
        for (qint64 r = 0; r < records; ++r) {
            const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData()) + r * layout.record_bytes;
            const qint64 first = (record + r) * perRecord;
            const qint64 lo = std::max(from, first);
            const qint64 hi = std::min(end, first + perRecord);
            for (int c = 0; c < source.channels; ++c) {
                edf_decode_signal(&layout, c, data, decoded.data());
                float *out = samples[c].data() + (lo - from);
                // As a reader gives it: the double negated where the file
                // stores it so, then narrowed, then scaled to microvolts.
                const float factor = source.microvoltFactors.value(c, 1.0f);
                for (qint64 k = lo; k < hi; ++k) {
                    const double value = decoded[size_t(k - first)];
                    float sample = source.negated ? float(-value) : float(value);
                    if (factor != 1.0f)
                        sample *= factor;
                    *out++ = sample;
                }
            }
        }
    }
    window.samples = std::move(samples);
    return window;
}
