#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Builds the belt family's sample packets from integer counts, the inverse of
// the driver's decoders, so that tests round-trip known samples.
namespace BeltPacketEncoder {

// A belt packet of counts[channel][sample] (4 samples up to 16 channels, 3
// above). Each later sample of channel j uses code codes[sample][j]: 0 a
// 1-byte step, 1 a 2-byte step, 2 a 3-byte absolute value, 3 four skipped
// bytes (the value then decodes as 0). Steps must fit their field.
QByteArray beltPacket(const QList<QList<qint32>> &counts, const QList<QList<int>> &codes);
// A code for sample s of channel j that mixes all four, fitted to the step.
int mixedCode(qint32 step, int channel, int sample);
// The sensors' 32-sample packet: absolute where `absolute` has the bit, else
// a 1-byte step from the previous value (32767, which reads as 0, counts 0).
QByteArray singleChannelPacket(quint16 counter, const QList<qint16> &values, quint32 absolute);
// The motion layout: 8 samples of `streams` values; stream k absolute when
// flag bit bitOffset + k is set in flags[sample].
QByteArray motionPacket(quint16 counter, const QList<QList<qint16>> &streams,
                        const QList<uchar> &flags, int bitOffset);
// The envelope layout: marker 1 and an absolute value, or marker 0 and a step.
QByteArray envelopePacket(quint16 counter, const QList<qint16> &values, const QList<bool> &absolute);

} // namespace BeltPacketEncoder
