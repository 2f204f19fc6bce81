/*
 * Turns integer samples into the byte layouts of four packet kinds, so a test can feed a decoder
 * input whose samples it knows. Each builder appends to one byte array in wire order and writes a
 * value either whole or as a difference from the one before. Nothing is kept between calls: a belt
 * packet opens with whole values, while the other kinds count their first step from 0.
 */
#include "BeltPacketEncoder.h"

namespace {
// High byte first, unlike put16: 0x010203 becomes 01 02 03.
void put24(QByteArray &out, qint32 value)
{
    out.append(char((value >> 16) & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}
// Low byte first, in two's complement: -2 becomes FE FF.
void put16(QByteArray &out, qint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}
} // namespace

namespace BeltPacketEncoder {

QByteArray beltPacket(const QList<QList<qint32>> &counts, const QList<QList<int>> &codes)
{
    const int channels = int(counts.size());
    const int codeBytes = channels > 16 ? 8 : 4;
    QByteArray out;
    for (const QList<qint32> &channel : counts)
        put24(out, channel.at(0));
    const int samples = int(counts.at(0).size());
    // Sample 0 went out whole above, so codes[0] is never read but must be there to keep the
    // indexes aligned.
    for (int s = 1; s < samples; ++s) {
        // Two bits per channel, channel 0 lowest: codes 1, 2, 0 give 1 + 8 = 9.
        quint64 word = 0;
        for (int j = 0; j < channels; ++j)
            word |= quint64(codes.at(s).at(j) & 3) << (2 * j);
        for (int b = 0; b < codeBytes; ++b)
            out.append(char((word >> (8 * b)) & 0xFF));
        for (int j = 0; j < channels; ++j) {
            const qint32 step = counts[j][s] - counts[j][s - 1];
            switch (codes.at(s).at(j)) {
            case 0: out.append(char(qint8(step))); break;
            case 1: put16(out, step); break;
            case 2: put24(out, counts[j][s]); break;
            default: out.append(QByteArray(4, '\x5A')); break;
            }
        }
    }
    return out;
}

int mixedCode(qint32 step, int channel, int sample)
{
    const int wanted = (channel + sample) % 4;
    // A step of 200 on channel 1, sample 3 wants code 0, does not fit a signed byte and gets code
    // 2.
    if (wanted == 0 && (step < -128 || step > 127))
        return 2;
    if (wanted == 1 && (step < -32768 || step > 32767))
        return 2;
    return wanted;
}

QByteArray singleChannelPacket(quint16 counter, const QList<qint16> &values, quint32 absolute)
{
    QByteArray out;
    put16(out, counter);
    for (int b = 0; b < 4; ++b)
        out.append(char((absolute >> (8 * b)) & 0xFF));
    qint32 previous = 0;
    for (int i = 0; i < values.size(); ++i) {
        // Bit i belongs to value i, so the mask covers at most 32 values.
        if ((absolute >> i) & 1u)
            put16(out, values[i]);
        else
            out.append(char(qint8(values[i] - previous)));
        previous = values[i] == 32767 ? 0 : values[i];
    }
    return out;
}

QByteArray motionPacket(quint16 counter, const QList<QList<qint16>> &streams,
                        const QList<uchar> &flags, int bitOffset)
{
    QByteArray out;
    put16(out, counter);
    QList<qint32> previous(streams.size(), 0);
    for (int i = 0; i < flags.size(); ++i) {
        out.append(char(flags[i]));
        for (int k = 0; k < streams.size(); ++k) {
            if ((flags[i] >> (bitOffset + k)) & 1u)
                put16(out, streams[k][i]);
            else
                out.append(char(qint8(streams[k][i] - previous[k])));
            // Kept per stream and updated after absolute values too, since the next step counts
            // from them.
            previous[k] = streams[k][i];
        }
    }
    return out;
}

QByteArray envelopePacket(quint16 counter, const QList<qint16> &values, const QList<bool> &absolute)
{
    QByteArray out;
    put16(out, counter);
    qint32 previous = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (absolute[i]) {
            out.append(char(1));
            put16(out, values[i]);
        } else {
            out.append(char(0));
            out.append(char(qint8(values[i] - previous)));
        }
        previous = values[i];
    }
    return out;
}

} // namespace BeltPacketEncoder
