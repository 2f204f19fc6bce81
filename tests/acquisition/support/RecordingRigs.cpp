/*
 * Drives a recording through the hub in fake time, with either the signal generator or a headband
 * behind a scripted Bluetooth link. Each rig's start() takes the hub through search and device
 * start, then plays the first second; run() advances the clock in small steps and delivers data at
 * each one. The headband rig also plays its watchdog's ticks by hand, so its clock, notifications
 * and ticks stay in a fixed order. The functions at the end read back a record's marks and compare
 * its samples with those delivered.
 */
#include "RecordingRigs.h"

#include "DravisoneDevice.h"
#include "EDFReader.h"
#include "GeneratorVirtualDevice.h"
#include "HeadbandFrameEncoder.h"
#include "ScriptedBleTransport.h"
#include "TestSupport.h"

#include <QBluetoothUuid>
#include <QStringList>
#include <QTimer>

#include <cmath>

namespace {

// The standard client characteristic configuration descriptor, through which a client turns
// notifications on.
const QBluetoothUuid kCccd(quint16(0x2902));
const QString kHeadband = QStringLiteral("Kavrolinth-2 (0007)");

} // namespace

qsizetype DeliveredSamples::before(qint64 timeMs) const
{
    qsizetype n = 0;
    for (const auto &[time, count] : packets) {
        // A packet stamped exactly timeMs is counted.
        if (time <= timeMs)
            n += count;
    }
    return n;
}

std::unique_ptr<RecordingRig> RecordingRig::make(const QString &device)
{
    std::unique_ptr<RecordingRig> rig;
    // Any name other than "generator" gives the headband.
    if (device == QLatin1String("generator"))
        rig = std::make_unique<GeneratorRig>();
    else
        rig = std::make_unique<HeadbandRig>();
    rig->hub.setFilters(0, 0, 0, 0);
    return rig;
}

bool GeneratorRig::start()
{
    settings.setIsEnabled(true);
    settings.setGeneratorChannelNames(QStringLiteral("O1,O2"));
    settings.setGeneratorSamplingRate(125);
    hub.setVirtualDeviceSettings(&settings);
    hub.startDeviceSearch();
    if (!hub.startDevice(hub.foundInfo(GeneratorVirtualDevice::deviceName)))
        return false;
    hub.generator->onDataTimer();
    run(1000);
    return hub.isDeviceStarted();
}

void GeneratorRig::run(qint64 ms)
{
    // Time passes in whole steps of 50 ms, so run(70) advances the clock by 100.
    for (qint64 t = 0; t < ms; t += 50) {
        clock.advance(50);
        hub.generator->onDataTimer();
        kavtest::deliverQueued();
    }
}

HeadbandRig::HeadbandRig()
{
    // The factory must be in place before the hub creates the device, as the device gets its link
    // from it. The link belongs to the given parent; the rig only watches it through a QPointer.
    BleTransport::setFactory([this](const QBluetoothDeviceInfo &, QObject *parent) {
        link = new ScriptedBleTransport(parent);
        link->addCharacteristic(DravisoneDevice::mainServiceUuid(), DravisoneDevice::dataCharacteristicUuid(), {},
                                {kCccd});
        link->addCharacteristic(DravisoneDevice::mainServiceUuid(), DravisoneDevice::controlCharacteristicUuid());
        link->addCharacteristic(QBluetoothUuid(quint16(0x180A)), QBluetoothUuid(quint16(0x2A24)), "ZV-HB");
        link->addCharacteristic(QBluetoothUuid(quint16(0x180A)), QBluetoothUuid(quint16(0x2A26)), "v1.3 build 7");
        return link.data();
    });
}

HeadbandRig::~HeadbandRig()
{
    // The factory holds this rig's pointer and is shared by all transports, so it must not outlive
    // the rig.
    BleTransport::setFactory({});
}

bool HeadbandRig::start()
{
    hub.realDrivers = true;
    hub.discoveryAgent = &agent;
    hub.startDeviceSearch();
    agent.discover(kHeadband);
    kavtest::deliverQueued();
    if (hub.getFoundDevices().isEmpty() || !hub.startDevice(hub.getFoundDevices().first()))
        return false;
    // Connection, discovery and details are answered through queued calls, which have to run
    // before the device can be examined.
    ScriptedBleTransport::settle();
    AbstractDevice *device = hub.currentDevice();
    if (!link || !device || !device->findChild<QTimer *>())
        return false;
    // Only the test's ticks count: the real timer is held still.
    watchdog = device->findChild<QTimer *>();
    watchdog->stop();
    run(1000);
    return hub.isDeviceStarted();
}

void HeadbandRig::run(qint64 ms)
{
    // Steps are whole notifications: run(1000) takes 42 of them, 1008 ms.
    for (qint64 t = 0; t < ms; t += kGroupMs) {
        clock.advance(kGroupMs);
        send();
        ScriptedBleTransport::settle();
        if ((sinceTick += kGroupMs) >= 1000) {
            // The rest is carried over (8 ms after 1008), so ticks do not drift away from one a
            // second.
            sinceTick -= 1000;
            tick();
        }
    }
}

void HeadbandRig::hold(qint64 ms, qint64 keptMs)
{
    // Needs a live link, so start() must have succeeded and the device must not have been lost
    // since.
    link->holdNotifications();
    for (qint64 t = 0; t < ms; t += kGroupMs) {
        clock.advance(kGroupMs);
        send();
    }
    // The tick comes before the release, so the watchdog sees the whole gap. It may give the
    // device up and its link with it, hence the check that follows.
    tick();
    if (link)
        link->releaseNotifications(keptMs < 0 ? -1 : keptMs / kGroupMs);
    ScriptedBleTransport::settle();
    sinceTick = 0;
}

void HeadbandRig::send()
{
    if (!link)
        return; // a device taken for lost let its link go
    QList<QList<qint32>> counts(2);
    // The sample number runs on across calls. Channel 0 climbs from -750 to 749 uV and starts over
    // after 1500 samples, 3 s; channel 1 is its mirror image. Sample 0 gives the counts -15729 and
    // 15729.
    for (int j = 0; j < 12; ++j, ++sample) {
        const double microvolts = double(sample % 1500) - 750.0;
        for (int c = 0; c < 2; ++c)
            counts[c].append(qint32(std::lround((c ? -microvolts : microvolts) / 0.0476837158203125)));
    }
    // Each group uses four frame counters; the cast wraps them, so group 64 starts at 0 again.
    link->notify(DravisoneDevice::mainServiceUuid(), DravisoneDevice::dataCharacteristicUuid(),
                 HeadbandFrameEncoder::group80(uchar(4 * group++), counts));
}

void HeadbandRig::tick()
{
    if (!watchdog)
        return;
    // timeout is a private signal of QTimer, so it is invoked by name.
    QMetaObject::invokeMethod(watchdog, "timeout");
    ScriptedBleTransport::settle();
}

QList<RecordMark> recordMarks(EDFReader &reader)
{
    QList<edf_annotation_struct> list;
    reader.getAnnotationList(list);
    QList<RecordMark> marks;
    // Onset and duration come in units of 100 ns: 15000000 becomes 1500 ms. A duration that is not
    // positive is listed as 0.
    for (const edf_annotation_struct &a : list)
        marks.append({QString::fromUtf8(a.annotation), a.onset / 10000, a.duration > 0 ? a.duration / 10000 : 0});
    return marks;
}

QString sampleDifference(const QList<float> &stored, const QList<float> &delivered)
{
    // Sizes are compared first, so the loop can index both lists.
    if (stored.size() != delivered.size())
        return QStringLiteral("%1 samples stored, %2 delivered").arg(stored.size()).arg(delivered.size());
    for (qsizetype k = 0; k < stored.size(); ++k) {
        if (std::abs(stored[k] - delivered[k]) > 0.07f)
            return QStringLiteral("sample %1: %2 stored, %3 delivered").arg(k).arg(stored[k]).arg(delivered[k]);
    }
    return {};
}

QString listedMarks(const QList<RecordMark> &marks)
{
    QStringList listed;
    for (const RecordMark &m : marks)
        listed << QStringLiteral("%1@%2+%3").arg(m.text).arg(m.onsetMs).arg(m.durationMs);
    return listed.join(QStringLiteral(", "));
}
