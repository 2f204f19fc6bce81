#pragma once

#include "AbstractDevice.h"
#include "BackgroundWork.h"
#include "SampleClock.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class EDFReader;
class EDFReaderOpening;
class NTimer;

// A virtual device that plays an EDF(+)/BDF(+) file in real time, in a loop,
// as if a device sent it: every signal of the file is a channel (label
// trimmed), at the file's rate, in microvolts (a signal stored in mV or V is
// scaled, as every device's samples are microvolts) in the device's polarity
// (the reader undoes the sign the program's writers store).
//
// Nothing it does holds the window's thread for long, so that a recording
// running from it (or from anything else) keeps its pace with a day-long
// file:
// - setPath() only starts the opening: a reader's opening reads every data
//   record of an EDF+ file for its annotations, seconds for a day-long file
//   on a cold disk. The reader is opened on a worker (EDFReaderOpening, so
//   that the rest of the program shares that opening and its reader through
//   EDFReaderDepo) or, when the file is open elsewhere in the program, taken
//   from the depot. channelsChanged() says the opening is done, whether the
//   file can be played (channels above 0) or not. A new path or close()
//   before that drops the opening without waiting for it: its reader reaches
//   the player no more.
// - The samples are read ahead on a worker, straight from the file through
//   its record layout (a reader is GUI thread only and shared), a window of
//   a few hundred thousand samples in all at a time, the next window while
//   the current one plays. A tick whose samples are not read yet delivers
//   nothing; they go out with a later tick, so the blocks still hold every
//   sample of the file in order.
// The player never holds the file between reads, nor a reader after its
// opening, so the file is free for the rest of the program.
//
// A 40 ms timer calls onDataTimer(), which delivers the samples due since the
// previous tick (SampleClock, on NClock). A block that reaches the end of the
// file holds only the samples left; the next one starts again at sample 0.
// open() and start() restart the clock, so the first tick after them
// delivers nothing and a pause never turns into a burst.
//
// The read position belongs to the program, not to the object: a player made
// by a new search goes on where the previous one stopped. resetSharedState()
// puts it back to 0.
//
// A file that cannot be played (cannot be opened, holds fewer data records
// than its header counts, holds no samples, or has signals of different
// rates) leaves the player with no channels, and a console entry names the
// path and the reason; the hub then does not list it. A file whose writer
// never counted its records, or counted fewer than it wrote, plays the
// complete records it holds. A file that cannot be read any
// more while it plays stops the playing, with a console entry as well. Both
// also come as playbackFailed(), for the user.
class EDFVirtualDevice : public AbstractDevice
{
    Q_OBJECT
public:
    // "EDFVirtualDevice": the name and the model word of the player.
    static const QString deviceName;

    explicit EDFVirtualDevice(QObject *parent = nullptr);
    ~EDFVirtualDevice() override;

    // Starts opening the file; channelsChanged() comes from the event loop
    // once the player knows the file's description (channels, names, rate,
    // length) or that it cannot play it. Until then it has no channels.
    void setPath(const QString &path);
    QString path() const { return filePath; }
    // The opening setPath() started is on its way.
    bool isOpening() const { return describing; }
    // Samples per channel of the file; 0 when it cannot be played.
    qint64 lengthSamples() const { return fileLength; }
    // A read of samples is on its way on the worker.
    bool isReading() const { return readingFrom >= 0; }

    // Restarts the clock and starts the timer when there is something to
    // play.
    void open() override;
    // The same as open(); the rate is the file's, the argument is ignored.
    // False when the player has no channels.
    bool start(int samplingRate) override;
    // Stops the timer; a later start() goes on at the shared read position.
    bool stop() override;
    // stop(), drops an opening or a read on its way and the samples read
    // ahead.
    void close() override;
    bool hasBattery() const override;
    bool hasImpedance() const override;
    QString deviceType() const override;
    QString deviceVersion() const override;
    void setPublicName(const QString &name);

    // Puts the program-wide read position back to sample 0.
    static void resetSharedState();

    // For tests: called on the worker, with the first sample, before each
    // read of samples started from now on, so that a test can hold it there.
    static void setBeforeRead(std::function<void(qint64 from)> hook);

signals:
    // The player cannot play the file at `path` (its opening refused it) or
    // stopped playing it (a read failed); `reason` says why, for the user.
    void playbackFailed(QString path, QString reason);

public slots:
    // One tick: delivers the samples due since the last one as one block.
    // The timer calls it; tests call it directly after stepping NClock.
    void onDataTimer();

protected:
    void calcSampleOnPack();

private:
    // What a worker needs to read the file's samples.
    struct Source;
    // Samples of every channel from a first sample on, as the player plays
    // them, or why they could not be read.
    struct Window
    {
        qint64 start = 0;
        QList<QList<float>> samples; // per channel
        QString failure;

        qint64 size() const { return samples.isEmpty() ? 0 : samples.first().size(); }
        qint64 end() const { return start + size(); }
        bool holds(qint64 sample) const { return sample >= start && sample < end(); }
    };
    static Window readWindow(const Source &source, qint64 from, qint64 count, const BackgroundWork::Control &control);

    // The opening of filePath: the depot's reader when the file is open
    // elsewhere, or a worker's.
    void beginOpening();
    void onOpened(quint64 generation);
    // Takes the description from the depot's reader of the path when it is
    // open; false when there is none.
    bool describeFromDepot();
    // The player's description from an open reader, or the reason it cannot
    // play the file (refuse).
    void describe(const EDFReader &file);
    void forgetDescription();
    // Lets the opening on its way go without waiting for it.
    void dropOpening();
    // Zero channels, with the console entry.
    void refuse(const QString &reason);

    // Samples [start, start + count) all lie in the windows read.
    bool holds(qint64 start, qint64 count) const;
    // Starts reading a window from `from` on the worker, at least `count`
    // samples long, unless that read is on its way.
    void requestWindow(qint64 from, qint64 count);
    void onWindowRead(Window window);
    // The window after the current one, read before it is needed.
    void readAhead();
    // Drops the windows and a read on its way.
    void dropWindows();
    // Samples per channel of one window.
    qint64 windowSamples() const;
    void stopPlaying(const QString &why);

    NTimer *dataTimer = nullptr;
    SampleClock sampleClock;
    QString filePath;
    std::shared_ptr<const Source> source; // null until the file is described
    qint64 fileLength = 0;                // samples per channel
    int samplesDue = 0;                   // per channel, this tick
    // Samples per channel due but not delivered, their window still on its
    // way.
    qint64 owed = 0;

    QPointer<EDFReaderOpening> opening;
    bool ownsOpening = false;
    bool describing = false;
    bool reopened = false; // the path's opening was made again once
    quint64 openingGeneration = 0;
    ConnectionHelper openingConnections;

    Window current;                       // the window playing
    Window next;                          // the one after it, when read
    qint64 readingFrom = -1;              // the read on its way; -1 none
    BackgroundWork reading;
};
