/*
 * Decodes headband notifications along one of two paths chosen by the frame format. The 6x3 path
 * decodes straight from the notification and keeps only the last counter between calls. The
 * default path goes through frameQueue: single frames wait there for a whole group, an 80-byte
 * notification is cut into four frames and queued the same way, and decodeGroup() then empties the
 * queue into adcValues one set at a time. Both paths add to one loss count, which is never cleared
 * here.
 */
#include "DravisoneDataGrabber.h"

#include "GlobalConsole.h"
#include "NClock.h"

#include <QDebug>

#include <cstdlib>

bool DravisoneDataGrabber::PrintPacketIndexes = false;

namespace {
constexpr int kPayloadOffset = 2;
constexpr int kPayloadSize = 18;
constexpr int kValuesPerSet = 8;
// Four payloads of 18 bytes make 72, exactly three sets of eight 3-byte samples; decodeGroup()
// depends on this equality.
constexpr int kSetsPerGroup = 3;
constexpr int kSixChannels = 6;
} // namespace

DravisoneDataGrabber::DravisoneDataGrabber(int channels, enumDravisoneFrameFormat format)
    : channelCount(channels), frameFormat(format)
{
}

float DravisoneDataGrabber::sampleMicrovolts(const char *bytes)
{
    // The casts through quint8 keep a byte of 0x80 or more from being sign-extended over the bytes
    // above it. With the sample in the upper three bytes, its sign bit becomes that of the 32-bit
    // value: FF FF FF turns into FFFFFF00, which is -256, or about -0.0477 uV.
    const quint32 raw = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16)
                        | (quint32(quint8(bytes[2])) << 8);
    return float(double(qint32(raw)) * MicrovoltsPerCount);
}

QList<QList<float>> DravisoneDataGrabber::addLostPackets(int n) const
{
    if (n <= 0)
        return {};
    return QList<QList<float>>(qMax(channelCount, 0), QList<float>(n, 0.0f));
}

QList<QList<float>> DravisoneDataGrabber::addData(const QByteArray &notification, int *lossFlag)
{
    if (frameFormat == FrameFormat6x3)
        return addData6x3(notification, lossFlag);
    return addDataDefault(notification);
}

QList<QList<float>> DravisoneDataGrabber::addData6x3(const QByteArray &notification, int *lossFlag)
{
    // Six lists whatever channelCount is, so a dropped notification returns six empty ones.
    QList<QList<float>> result(kSixChannels);
    const qsizetype size = notification.size();
    if (size == 0 || size % FrameSize != 0) {
        ++lostFrames;
        // The flag is only ever raised here; the caller has to clear it before the call.
        if (lossFlag)
            *lossFlag = 1;
        qDebug() << "Notification of" << size << "bytes dropped:" << sourceName;
        return result;
    }
    const char *data = notification.constData();
    for (qsizetype offset = 0; offset < size; offset += FrameSize) {
        const char *frame = data + offset;
        const uchar counter = uchar(frame[0]);
        // There is no earlier counter to compare the first frame with, so it only sets the
        // reference and its samples are not output.
        if (firstFrame) {
            firstFrame = false;
            lastCounter = counter;
            continue;
        }
        // The cast makes 0 the successor of 255. A gap counts as one loss however wide it is: 9
        // followed by 12 adds 1. The frame after the gap is still decoded.
        if (counter != uchar(lastCounter + 1)) {
            ++lostFrames;
            if (lossFlag)
                *lossFlag = 1;
            GlobalConsole::writeLine(QStringLiteral("Lost packet [%1 ch] %2 n%3 o%4")
                                         .arg(channelCount)
                                         .arg(sourceName)
                                         .arg(counter)
                                         .arg(lastCounter));
        }
        lastCounter = counter;
        for (int k = 0; k < kSixChannels; ++k)
            result[k].append(sampleMicrovolts(frame + kPayloadOffset + 3 * k));
    }
    return result;
}

void DravisoneDataGrabber::noteIndex(uchar counter)
{
    if (!PrintPacketIndexes)
        return;
    packetIndexes.append(char(counter));
    const qint64 now = NClock::monotonicMs();
    // Printing happens only when a counter arrives, so collected counters stay in the buffer while
    // the stream is silent.
    if (now - lastIndexPrintMs >= 1000) {
        GlobalConsole::writeItem(QString::fromLatin1(packetIndexes.toHex(' ')), QString());
        packetIndexes.clear();
        lastIndexPrintMs = now;
    }
}

QList<QList<float>> DravisoneDataGrabber::addDataDefault(const QByteArray &notification)
{
    if (notification.size() == FrameSize) {
        frameQueue.append(notification);
        // Each call adds one frame and, at four, removes either the group or its head, so the
        // queue holds at most three frames between calls.
        if (frameQueue.size() < 4)
            return {};
        const uchar c0 = uchar(frameQueue.at(0).at(0));
        const uchar c1 = uchar(frameQueue.at(1).at(0));
        const uchar c2 = uchar(frameQueue.at(2).at(0));
        const uchar c3 = uchar(frameQueue.at(3).at(0));
        noteIndex(c0);
        // Counters 4, 5, 6, 7 decode at once. A stream that begins at 5 drops 5, 6 and 7 one call
        // at a time, each counted as a loss, and decodes when 8 to 11 are queued.
        if (c0 % 4 == 0 && c1 == uchar(c0 + 1) && c2 == uchar(c1 + 1) && c3 == uchar(c2 + 1))
            return doFrameAsDefault();
        // Drop the head; a misaligned stream realigns one frame at a time
        // until a group starts at a counter divisible by 4.
        frameQueue.removeFirst();
        GlobalConsole::writeLine(QStringLiteral("Lost packet [%1] %2 1:%3 2:%4 3:%5 4:%6")
                                     .arg(channelCount)
                                     .arg(sourceName)
                                     .arg(c0)
                                     .arg(c1)
                                     .arg(c2)
                                     .arg(c3));
        ++lostFrames;
        return {};
    }
    if (notification.size() == GroupSize) {
        const uchar counter = uchar(notification.at(0));
        noteIndex(counter);
        const int d = int(counter) - int(lastCounter);
        // A group advances the counter by four, modulo 256, so 252 is followed by 0. A repeated
        // counter is not counted as a loss, and groupSeen keeps the first group from being
        // compared with the initial 0.
        if (groupSeen && d != 0 && counter != uchar(lastCounter + 4)) {
            GlobalConsole::writeLine(QStringLiteral("Packets (80 bytes) lost [%1] %2 before:%3 now:%4")
                                         .arg(d)
                                         .arg(sourceName)
                                         .arg(lastCounter)
                                         .arg(counter));
            ++lostFrames;
        }
        groupSeen = true;
        lastCounter = counter;
        // Frames left over from 20-byte notifications cannot complete a group
        // any more; decoding them with this one would shift every later group.
        if (!frameQueue.isEmpty()) {
            lostFrames += int(frameQueue.size());
            frameQueue.clear();
        }
        return parse80(notification);
    }
    ++lostFrames;
    qDebug() << "Notification of" << notification.size() << "bytes dropped:" << sourceName;
    return {};
}

QList<QList<float>> DravisoneDataGrabber::parse80(const QByteArray &notification)
{
    // The caller has emptied the queue, so these four frames are the ones decoded next.
    for (int quarter = 0; quarter < 4; ++quarter)
        frameQueue.append(notification.mid(quarter * FrameSize, FrameSize));
    return doFrameAsDefault();
}

template<typename Spread>
bool DravisoneDataGrabber::decodeGroup(Spread spread)
{
    if (frameQueue.size() < 4)
        return false;
    // A payload holds six samples but a set has eight, so sets cross frame borders: the second set
    // starts at byte 24, inside the second payload. The payloads are therefore joined before
    // decoding.
    QByteArray payload;
    payload.reserve(4 * kPayloadSize);
    for (int i = 0; i < 4; ++i)
        payload.append(frameQueue.takeFirst().mid(kPayloadOffset, kPayloadSize));
    // A frame shorter than 20 bytes would make the joined payload too short for the reads below.
    // The four frames have left the queue by now, whichever way this goes.
    if (payload.size() != kSetsPerGroup * kValuesPerSet * 3)
        return false;
    if (adcValues.size() < kValuesPerSet)
        adcValues.resize(kValuesPerSet);
    for (int set = 0; set < kSetsPerGroup; ++set) {
        for (int i = 0; i < kValuesPerSet; ++i)
            adcValues[i] = sampleMicrovolts(payload.constData() + 24 * set + 3 * i);
        // adcValues is overwritten by the next set, so spread has to copy what it needs.
        spread();
    }
    return true;
}

QList<QList<float>> DravisoneDataGrabber::doFrameAsDefault()
{
    // One list per channel even if decoding fails or the channel count has no case below; the
    // lists are then empty.
    QList<QList<float>> result(qMax(channelCount, 0));
    const QList<float> &x = adcValues;
    decodeGroup([&] {
        switch (channelCount) {
        case 1:
            // All eight values are consecutive samples of the one channel, so a group yields 24.
            result[0].append(x);
            break;
        case 2:
            // Values alternate between the two channels, four each per set and 12 each per group.
            // The larger layouts give one sample per set, three per group.
            for (int i = 0; i < kValuesPerSet; i += 2) {
                result[0].append(x[i]);
                result[1].append(x[i + 1]);
            }
            break;
        case 4:
            result[0].append(x[0]);
            result[1].append(x[3]);
            result[2].append(x[4]);
            result[3].append(x[7]);
            break;
        case 6:
            result[0].append(x[0]);
            result[1].append(x[2]);
            result[2].append(x[3]);
            result[3].append(x[4]);
            result[4].append(x[5]);
            result[5].append(x[7]);
            break;
        case 8:
            for (int i = 0; i < kValuesPerSet; ++i)
                result[i].append(x[i]);
            break;
        default:
            break;
        }
    });
    return result;
}

QList<QList<float>> DravisoneDataGrabber::doFrameAs6x3()
{
    QList<QList<float>> result(qMax(channelCount, 0));
    decodeGroup([&] {
        if (channelCount != kSixChannels)
            return;
        for (int k = 0; k < kSixChannels; ++k)
            result[k].append(adcValues[k]);
    });
    return result;
}
