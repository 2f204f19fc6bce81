#pragma once

#include "AbstractDevice.h"
#include "SampleClock.h"

#include <QList>
#include <QPointer>
#include <QString>

class EDFReader;
class NTimer;

// A virtual device that plays an EDF(+)/BDF(+) file in real time, in a loop,
// as if a device sent it: every signal of the file is a channel (label
// trimmed), at the file's rate, in microvolts (a signal stored in mV or V is
// scaled, as every device's samples are microvolts) in the device's polarity
// (the reader undoes the sign the program's writers store).
//
// A 40 ms timer calls onDataTimer(), which delivers the samples due since the
// previous tick (SampleClock, on NClock). A block that reaches the end of the
// file holds only the samples left; the next one starts again at sample 0.
// open() and start() restart the clock, so the first tick after them
// delivers nothing and a pause never turns into a burst.
//
// The file is never held whole: ticks copy from a read-ahead window of a few
// hundred thousand samples in all, refilled through the reader when a tick
// runs past it. The reader is shared through EDFReaderDepo (the file layer
// admits one handle per path) and taken only while the player plays, so a
// player that was listed but never started, or was stopped, keeps no handle.
//
// The read position belongs to the program, not to the object: a player made
// by a new search goes on where the previous one stopped. resetSharedState()
// puts it back to 0.
//
// A file that cannot be played (cannot be opened, is cut short before its
// first data record, holds no samples, or has signals of different rates)
// leaves the player with no channels, and a console entry names the path and
// the reason; the hub then does not list it.
class EDFVirtualDevice : public AbstractDevice
{
    Q_OBJECT
public:
    // "EDFVirtualDevice": the name and the model word of the player.
    static const QString deviceName;

    explicit EDFVirtualDevice(QObject *parent = nullptr);
    ~EDFVirtualDevice() override;

    // Loads the file's description (channels, names, rate, length); see the
    // class comment for files that give no channels.
    void setPath(const QString &path);
    QString path() const { return filePath; }
    // Samples per channel of the file; 0 when it cannot be played.
    qint64 lengthSamples() const { return fileLength; }

    // Restarts the clock and starts the timer when there is something to
    // play.
    void open() override;
    // The same as open(); the rate is the file's, the argument is ignored.
    // False when the player has no channels.
    bool start(int samplingRate) override;
    // Stops the timer and gives the file back; a later start() goes on at
    // the shared read position.
    bool stop() override;
    // stop(), and drops the read-ahead window.
    void close() override;
    bool hasBattery() const override;
    bool hasImpedance() const override;
    QString deviceType() const override;
    QString deviceVersion() const override;
    void setPublicName(const QString &name);

    // Puts the program-wide read position back to sample 0.
    static void resetSharedState();

public slots:
    // One tick: delivers the samples due since the last one as one block.
    // The timer calls it; tests call it directly after stepping NClock.
    void onDataTimer();

protected:
    void calcSampleOnPack();

private:
    // Makes samples [start, start + count) available in readAhead, reading
    // a new window from `start` when they are not; false when the file could
    // not be read (the reason in `failure`).
    bool fillReadAhead(qint64 start, qint64 count, QString *failure);
    // Samples per channel of one read-ahead window.
    qint64 windowSamples() const;
    // The shared reader, open; null when it cannot be opened (the reason in
    // `failure`).
    EDFReader *takeReader(QString *failure);
    void releaseReader();
    // Zero channels, with the console entry.
    void refuse(const QString &reason);

    NTimer *dataTimer = nullptr;
    SampleClock sampleClock;
    QString filePath;
    QPointer<EDFReader> reader;        // taken from EDFReaderDepo while playing
    QList<QList<float>> readAhead;     // per channel, samples from readAheadStart
    qint64 readAheadStart = 0;
    qint64 fileLength = 0;             // samples per channel
    QList<float> microvoltFactors;     // per channel, from the signal's unit
    int samplesDue = 0;                // per channel, this tick
};
