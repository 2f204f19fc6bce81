#include "EDFVirtualDevice.h"

#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "GlobalConsole.h"
#include "NTimer.h"
#include "PhysicalUnit.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr int kPlayerTickMs = 40;
// Samples of all channels together in one read-ahead window: 1 MB of floats,
// about half a minute of 8 channels at 1 kHz.
constexpr qint64 kWindowValues = qint64(1) << 18;
// Fewer per channel would make the reads too small to pay for their seeks.
constexpr qint64 kMinWindowSamples = 1024;
// The depot's owner key of every player.
const QString kDepoOwner = QStringLiteral("EDFVirtualDevice");

qint64 &sharedPosition()
{
    static qint64 position = 0;
    return position;
}

void reportPlayback(const QString &text)
{
    qDebug().noquote() << text;
    GlobalConsole::writeItem(text);
}

} // namespace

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
    releaseReader();
}

void EDFVirtualDevice::setPath(const QString &path)
{
    releaseReader();
    readAhead.clear();
    deviceChannelNames.clear();
    microvoltFactors.clear();
    deviceChannelCount = 0;
    fileLength = 0;
    filePath = path;

    QString failure;
    EDFReader *file = takeReader(&failure);
    if (!file) {
        refuse(failure);
        return;
    }
    const int channels = file->channelAmount();
    const qint64 length = file->lengthSamples();
    // The rate from the record's own numbers: samplingRate() is rounded to
    // float, and the clock should pace the file exactly.
    const double rate = file->recordDuration() > 0 ? double(file->samplesPerRecord()) * EDF_TIME_UNITS_PER_SECOND
                                                         / double(file->recordDuration())
                                                   : 0.0;
    QString reason;
    if (channels <= 0)
        reason = tr("it holds no signals");
    else if (length <= 0)
        reason = file->isFileCut() ? tr("it was cut short before its first complete data record")
                                   : tr("it holds no samples");
    else if (!(rate > 0.0))
        reason = tr("it gives no sampling rate");
    for (int i = 1; i < channels && reason.isEmpty(); ++i) {
        // One device plays every channel at one rate: a slower signal would
        // play too fast and run out before the others.
        if (file->lengthSamples(i) != length)
            reason = tr("its signals have different sampling rates");
    }
    if (!reason.isEmpty()) {
        releaseReader();
        refuse(reason);
        return;
    }

    for (int i = 0; i < channels; ++i) {
        deviceChannelNames.append(file->getChannelName(i).trimmed());
        microvoltFactors.append(float(PhysicalUnit::microvoltFactor(file->dimension(i))));
    }
    deviceChannelCount = channels;
    deviceSamplingRate = file->samplingRate();
    sampleClock.setRate(rate);
    fileLength = length;
    // Until it plays, the file is free for others (a new search's player
    // opens it while this one waits for its deferred deletion).
    releaseReader();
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
    dataTimer->start();
    return true;
}

bool EDFVirtualDevice::stop()
{
    dataTimer->stop();
    releaseReader();
    return true;
}

void EDFVirtualDevice::close()
{
    stop();
    readAhead = QList<QList<float>>();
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

void EDFVirtualDevice::onDataTimer()
{
    calcSampleOnPack();
    if (samplesDue <= 0 || deviceChannelCount <= 0)
        return;
    qint64 &position = sharedPosition();
    const qint64 start = position;
    // A position left at or past the end by a longer file of an earlier
    // player gives a block without samples, then the start of this file.
    const qint64 count = start < fileLength ? std::min<qint64>(samplesDue, fileLength - start) : 0;
    QList<QList<float>> block(deviceChannelCount);
    if (count > 0) {
        QString failure;
        if (!fillReadAhead(start, count, &failure)) {
            dataTimer->stop();
            releaseReader();
            reportPlayback(QStringLiteral("EDFVirtualDevice: playing \"%1\" stopped: %2").arg(filePath, failure));
            return;
        }
        const qsizetype offset = qsizetype(start - readAheadStart);
        for (int c = 0; c < deviceChannelCount; ++c)
            block[c] = readAhead[c].mid(offset, qsizetype(count));
    }
    position = start + samplesDue;
    if (position >= fileLength)
        position = 0;
    emitSample(block);
}

void EDFVirtualDevice::calcSampleOnPack()
{
    samplesDue = sampleClock.tick();
}

bool EDFVirtualDevice::fillReadAhead(qint64 start, qint64 count, QString *failure)
{
    const qint64 held = readAhead.isEmpty() ? 0 : readAhead.first().size();
    if (start >= readAheadStart && start + count <= readAheadStart + held)
        return true;
    EDFReader *file = takeReader(failure);
    if (!file)
        return false;
    const qint64 length = std::min(fileLength - start, std::max(count, windowSamples()));
    // The old window goes first, so that two never exist at once.
    readAhead = QList<QList<float>>();
    QList<QList<float>> window(deviceChannelCount);
    for (int c = 0; c < deviceChannelCount; ++c) {
        QList<float> &samples = window[c];
        samples.resize(qsizetype(length));
        if (file->getChannelBuffData(uint(c), start, length, samples.data()) != 0) {
            *failure = tr("signal %1 cannot be read from sample %2").arg(c).arg(start);
            return false;
        }
        const float factor = microvoltFactors.value(c, 1.0f);
        if (factor != 1.0f) {
            for (float &sample : samples)
                sample *= factor;
        }
    }
    readAhead = std::move(window);
    readAheadStart = start;
    return true;
}

qint64 EDFVirtualDevice::windowSamples() const
{
    return std::max(kMinWindowSamples, kWindowValues / std::max(deviceChannelCount, 1));
}

EDFReader *EDFVirtualDevice::takeReader(QString *failure)
{
    // A reader the depot closed for everyone (closeAll) is spent: hand the
    // take back so that the next one opens the file anew.
    if (reader && !reader->isFileOpened())
        releaseReader();
    if (!reader)
        reader = EDFReaderDepo::Instance()->reader(filePath, kDepoOwner);
    if (!reader->open()) {
        *failure = reader->errorText().isEmpty() ? tr("the file cannot be opened") : reader->errorText();
        releaseReader();
        return nullptr;
    }
    return reader;
}

void EDFVirtualDevice::releaseReader()
{
    // A null pointer with a path means the depot ended every take of the
    // file (closeEvery): the take is no longer ours to hand back.
    if (reader)
        EDFReaderDepo::Instance()->close(filePath, kDepoOwner);
    reader = nullptr;
}

void EDFVirtualDevice::refuse(const QString &reason)
{
    deviceChannelNames.clear();
    microvoltFactors.clear();
    deviceChannelCount = 0;
    fileLength = 0;
    reportPlayback(QStringLiteral("EDFVirtualDevice: cannot play \"%1\": %2").arg(filePath, reason));
}
