#pragma once

#include "FakeClock.h"
#include "FakeDiscoveryAgent.h"
#include "TestVorbexCore.h"
#include "VirtualDevicesSettings.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class EDFReader;
class QTimer;
class ScriptedBleTransport;

// What the live signal carried of channel 0 while the record took it, and
// when each packet came (wall clock).
struct DeliveredSamples
{
    QList<float> samples;
    QList<std::pair<qint64, qsizetype>> packets; // time, samples
    // Samples of the packets that came at timeMs or before.
    qsizetype before(qint64 timeMs) const;
};

// A device recorded through the hub, played on a fake clock: run() lets
// real time pass with the device delivering; hold() is the window's thread
// held up for `ms`, of which the device's stack keeps the first `keptMs`
// (-1: all).
class RecordingRig
{
public:
    // "generator" or "headband", its hub without filters, so the record
    // holds the samples as delivered; not started.
    static std::unique_ptr<RecordingRig> make(const QString &device);

    virtual ~RecordingRig() = default;
    // Started, a second of samples delivered.
    virtual bool start() = 0;
    virtual void run(qint64 ms) = 0;
    virtual void hold(qint64 ms, qint64 keptMs) = 0;
    virtual double rate() const = 0;
    // Samples of one packet, the tolerance of a mark's place in samples.
    virtual qsizetype packetSamples() const = 0;

    FakeClock clock;
    TestVorbexCore hub;
};

// The signal generator, two channels at 125 Hz, its timer's ticks every
// 50 ms played by the test.
class GeneratorRig : public RecordingRig
{
public:
    bool start() override;
    void run(qint64 ms) override;
    // Its timer cannot fire: the ticks owed come as one when the thread
    // goes on, 10 s at most.
    void hold(qint64 ms, qint64) override { clock.advance(ms); }
    double rate() const override { return 125; }
    qsizetype packetSamples() const override { return 7; }

    VirtualDevicesSettings settings;
};

// A two-channel headband at 500 Hz over the scripted peripheral, a
// notification of 12 samples every 24 ms; sample s of the stream is a value
// of its own within the EDF range. Its watchdog ticks once a second of the
// test's time, the real timer held still.
class HeadbandRig : public RecordingRig
{
public:
    HeadbandRig();
    ~HeadbandRig() override;

    bool start() override;
    void run(qint64 ms) override;
    // The device goes on sending; the stack keeps its notifications until
    // the thread takes them. The watchdog's late tick is the first thing
    // the thread does then, before the notifications come.
    void hold(qint64 ms, qint64 keptMs) override;
    double rate() const override { return 500; }
    qsizetype packetSamples() const override { return 12; }

private:
    static constexpr qint64 kGroupMs = 24;

    void send();
    void tick();

    FakeDiscoveryAgent agent;
    QPointer<ScriptedBleTransport> link;
    QPointer<QTimer> watchdog;
    int group = 0;
    qint64 sample = 0;
    qint64 sinceTick = 0;
};

// One annotation of a record file, in ms.
struct RecordMark
{
    QString text;
    qint64 onsetMs = 0;
    qint64 durationMs = 0;
};

QList<RecordMark> recordMarks(EDFReader &reader);
// Where the samples a record stored leave those delivered, in number or by
// more than a stored step ("sample 12: 3.5 stored, 0 delivered"); empty when
// they agree.
QString sampleDifference(const QList<float> &stored, const QList<float> &delivered);
// "text@onset+duration" for each, for failure messages.
QString listedMarks(const QList<RecordMark> &marks);
