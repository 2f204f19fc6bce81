/*
 * Packs known sample counts into headband frames. slotsOf() decides where each channel's values
 * go, defaultGroup() lays them out and cuts the bytes into four frames, and group80() joins those
 * frames again. frame6x3() needs no slot table, as its six values go in as given.
 */
#include "HeadbandFrameEncoder.h"

namespace HeadbandFrameEncoder {

namespace {
// The places of one set of eight values each channel takes, by channel count.
QList<QList<int>> slotsOf(int channels)
{
    switch (channels) {
    case 1:
        return {{0, 1, 2, 3, 4, 5, 6, 7}};
    case 2:
        return {{0, 2, 4, 6}, {1, 3, 5, 7}};
    case 4:
        return {{0}, {3}, {4}, {7}};
    case 6:
        return {{0}, {2}, {3}, {4}, {5}, {7}};
    case 8:
        return {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};
    default:
        return {};
    }
}
} // namespace

QByteArray sampleBytes(qint32 count)
{
    // The mask drops the sign extension above 24 bits: -2 becomes FF FF FE.
    const quint32 bits = quint32(count) & 0xFFFFFFu;
    QByteArray bytes(3, '\0');
    bytes[0] = char(bits >> 16);
    bytes[1] = char(bits >> 8);
    bytes[2] = char(bits);
    return bytes;
}

int samplesPerGroup(int channels)
{
    const QList<QList<int>> places = slotsOf(channels);
    // Three sets per group: two channels get 3 x 4 = 12 samples each, four get 3. An unsupported
    // channel count gives 0.
    return places.isEmpty() ? 0 : 3 * int(places.first().size());
}

QList<QByteArray> defaultGroup(uchar firstCounter, const QList<QList<qint32>> &channelCounts)
{
    const QList<QList<int>> places = slotsOf(int(channelCounts.size()));
    // 3 sets x 8 values; filler where no channel takes the slot.
    QList<qint32> values(24, 0x123456);
    for (int c = 0; c < places.size(); ++c) {
        const int perSet = int(places[c].size());
        // With two channels, sample 5 of channel 1 falls in set 1 at slot 3, so it lands in
        // values[11]. More than samplesPerGroup() values would index past the 24.
        for (int j = 0; j < channelCounts[c].size(); ++j)
            values[8 * (j / perSet) + places[c][j % perSet]] = channelCounts[c][j];
    }
    QByteArray payload;
    for (qint32 v : values)
        payload.append(sampleBytes(v));
    QList<QByteArray> frames;
    // Each frame takes 18 of the 72 bytes, six values, so a set of eight runs over into the next
    // frame.
    for (int f = 0; f < 4; ++f) {
        QByteArray frame;
        frame.append(char(uchar(firstCounter + f)));
        frame.append(char(0x5A));
        frame.append(payload.mid(18 * f, 18));
        frames.append(frame);
    }
    return frames;
}

QByteArray group80(uchar firstCounter, const QList<QList<qint32>> &channelCounts)
{
    return defaultGroup(firstCounter, channelCounts).join();
}

QByteArray frame6x3(uchar counter, const QList<qint32> &sixCounts)
{
    QByteArray frame;
    frame.append(char(counter));
    frame.append(char(0x5A));
    for (qint32 v : sixCounts)
        frame.append(sampleBytes(v));
    return frame;
}

qint32 testCount(int group, int channel, int sample)
{
    // Group 0, channel 0 gives 1001 * 37 = 37037 for sample 0 and -1002 for sample 1.
    const qint32 magnitude = 1000 * (group + 1) + 100 * channel + sample + 1;
    return (sample + channel) % 2 ? -magnitude : magnitude * 37;
}

} // namespace HeadbandFrameEncoder
