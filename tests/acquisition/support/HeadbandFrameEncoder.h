#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Builds the headband's data notifications from per-channel sample counts
// (24-bit signed values; one count is 0.0476837158203125 uV), the inverse of
// the decoder's layouts, so that tests can round-trip known samples.
//
// Default layout: a group of four 20-byte frames carries three sets of eight
// values x0..x7; the channels take their slots by the channel count (1: all
// eight in order; 2: even and odd slots; 4: x0 x3 x4 x7; 6: x0 x2 x3 x4 x5
// x7; 8: one each). Unused slots carry filler. 6x3 layout: one 20-byte frame
// per sample of six channels.
namespace HeadbandFrameEncoder {

// Three big-endian bytes of a 24-bit two's complement value.
QByteArray sampleBytes(qint32 count);
// Samples per channel that one default-layout group carries.
int samplesPerGroup(int channels);
// The four frames of one group, counters first..first+3 (modulo 256).
// `channelCounts` holds one list per channel with samplesPerGroup() values.
QList<QByteArray> defaultGroup(uchar firstCounter, const QList<QList<qint32>> &channelCounts);
// The same group as one 80-byte notification.
QByteArray group80(uchar firstCounter, const QList<QList<qint32>> &channelCounts);
// One 6x3 frame with six samples.
QByteArray frame6x3(uchar counter, const QList<qint32> &sixCounts);
// A distinct, sign-varied count for sample j of channel c of group g.
qint32 testCount(int group, int channel, int sample);

} // namespace HeadbandFrameEncoder
