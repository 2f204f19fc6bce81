#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

enum enumDravisoneFrameFormat {
    // 20-byte frames decoded in groups of four (or one 80-byte notification
    // holding such a group).
    FrameFormatDefault = 0,
    // Every 20-byte frame holds one sample of each of six channels.
    FrameFormat6x3 = 18
};

// Turns the notifications of the headband's data characteristic into sample
// blocks in microvolts (one list per channel, equal lengths). A pure byte
// decoder: it checks the frame counters, counts and logs lost frames, and
// queues 20-byte frames until a whole group of four is there.
//
// Frames are 20 bytes: byte 0 a counter that advances by one per frame
// (modulo 256), byte 1 unused, bytes 2..19 the payload. Samples are three
// bytes, big-endian two's complement. In the default layout the payloads of
// four frames (the first at a counter divisible by 4) hold three sets of
// eight values x0..x7, which go to the channels by the channel count; an
// 80-byte notification is such a group in one piece. In the 6x3 layout each
// frame holds one sample of channels 0..5.
//
// Every read of the peer's bytes stays inside the notification: a
// notification of a size the layout does not know gives no samples and
// counts as a loss.
class DravisoneDataGrabber
{
public:
    DravisoneDataGrabber(int channels, enumDravisoneFrameFormat format);

    // Decodes one notification. An empty outer list means nothing was decoded
    // (the default layout waits for a whole group); the 6x3 layout always
    // gives six lists. `lossFlag` (may be null) is set to 1 on a loss in the
    // 6x3 layout.
    QList<QList<float>> addData(const QByteArray &notification, int *lossFlag);
    // `channelCount` lists of n zeros for n > 0; otherwise an empty list.
    QList<QList<float>> addLostPackets(int n) const;

    int channels() const { return channelCount; }
    enumDravisoneFrameFormat format() const { return frameFormat; }
    // Losses detected so far.
    int lostFrameCount() const { return lostFrames; }
    // The device name used in the loss messages.
    void setSourceName(const QString &name) { sourceName = name; }
    QString name() const { return sourceName; }

    // The microvolts of the 3-byte sample at `bytes`: placed in the upper
    // three bytes of a signed 32-bit value and scaled by MicrovoltsPerCount,
    // so one count of the 24-bit sample is 0.0476837158203125 uV.
    static float sampleMicrovolts(const char *bytes);

    // Prints the frame counters once a second to the console (diagnosis).
    static bool PrintPacketIndexes;

    // Microvolts per unit of the 32-bit value a sample is placed in.
    static constexpr double MicrovoltsPerCount = 1.8626451492309568e-4;
    // Volts per unit of the 24-bit sample.
    static constexpr double VoltsPerCount = 4.7683715820312496e-8;
    static constexpr int FrameSize = 20;
    static constexpr int GroupSize = 80; // four frames

protected:
    // Decodes the first four queued frames in the default layout.
    QList<QList<float>> doFrameAsDefault();
    // The same four frames as three sets of x0..x5 for six channels; the
    // lists stay empty for any other channel count.
    QList<QList<float>> doFrameAs6x3();
    // Queues the four frames of an 80-byte notification and decodes them.
    QList<QList<float>> parse80(const QByteArray &notification);

private:
    QList<QList<float>> addData6x3(const QByteArray &notification, int *lossFlag);
    QList<QList<float>> addDataDefault(const QByteArray &notification);
    // Takes the first four frames off the queue and decodes their three sets
    // of eight values into adcValues, calling `spread` after each set. False
    // when fewer than four whole frames are queued.
    template<typename Spread>
    bool decodeGroup(Spread spread);
    void noteIndex(uchar counter);

    int channelCount;
    enumDravisoneFrameFormat frameFormat;
    int lostFrames = 0;
    QString sourceName;
    QList<float> adcValues;        // the eight values of the set being decoded
    QList<QByteArray> frameQueue;  // 20-byte frames waiting for a whole group
    bool firstFrame = true;        // 6x3: the next frame only primes the counter
    uchar lastCounter = 0;         // last frame (6x3) or last 80-byte notification
    bool groupSeen = false;        // an 80-byte notification set lastCounter
    QByteArray packetIndexes;      // counters collected for the diagnostic print
    qint64 lastIndexPrintMs = 0;
};
