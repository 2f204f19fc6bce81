#include "QuillotarDevice.h"

namespace {

// The rates as the settings editor shows them, for the catalogues; looked up
// at run time by enumeration name and key.
[[maybe_unused]] const char *const enumeratorTexts[][2] = {
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_125Hz"),
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_250Hz"),
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_500Hz"),
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_1000Hz"),
    QT_TRANSLATE_NOOP("EmgVira_Frequency", "EmgVira_Frequency_1000Hz"),
    QT_TRANSLATE_NOOP("EmgVira_Frequency", "EmgVira_Frequency_2000Hz"),
    QT_TRANSLATE_NOOP("EcgVira_Frequency", "EcgVira_Frequency_500Hz"),
    QT_TRANSLATE_NOOP("EcgVira_Frequency", "EcgVira_Frequency_1000Hz"),
    QT_TRANSLATE_NOOP("EcgVira_Frequency", "EcgVira_Frequency_2000Hz"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm2"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm4"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm8"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm16"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm125"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm250"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm500"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm1000"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm2000"),
};

} // namespace

namespace {

// Reads of one packet. A read past its end marks the packet short instead of
// reading anything: the decoders then throw the packet away whole.
struct PacketReader
{
    const QByteArray &packet;
    qsizetype at = 0;
    bool shortPacket = false;

    bool has(qsizetype bytes)
    {
        if (at < 0 || bytes > packet.size() - at) {
            shortPacket = true;
            return false;
        }
        return true;
    }
    uchar byte(qsizetype offset) const { return uchar(packet.at(offset)); }
    int s8()
    {
        if (!has(1))
            return 0;
        return int(qint8(byte(at++)));
    }
    int s16()
    {
        if (!has(2))
            return 0;
        const int value = int(qint16(quint16(byte(at)) | quint16(byte(at + 1)) << 8));
        at += 2;
        return value;
    }
    int s24()
    {
        if (!has(3))
            return 0;
        const int value = QuillotarDevice::read3BytesToInt(packet, int(at));
        at += 3;
        return value;
    }
    quint64 u(int bytes)
    {
        if (!has(bytes))
            return 0;
        quint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | byte(at + i);
        at += bytes;
        return value;
    }
    void skip(qsizetype bytes)
    {
        if (has(bytes))
            at += bytes;
    }
};

QList<QList<float>> emptyChannels(qsizetype count)
{
    return QList<QList<float>>(count);
}

// The motion layout: the counter, then 8 samples of a flag byte and one field
// per stream (2 bytes absolute when the stream's flag bit is set, else a
// 1-byte step). Empty when the packet is not one.
QList<QList<int>> decodeMotion(const QByteArray &packet, ushort *counter, int streams, int bitOffset)
{
    constexpr int samples = 8;
    if (packet.size() <= 10 || packet.size() > 2 + samples * (1 + 2 * streams))
        return {};
    PacketReader reader{packet};
    const ushort packetCounter = ushort(reader.u(2));
    QList<QList<int>> values(streams);
    QList<int> previous(streams, 0);
    for (int i = 0; i < samples; ++i) {
        const uint flags = uint(reader.u(1));
        for (int k = 0; k < streams; ++k) {
            const bool absolute = (flags >> (bitOffset + k)) & 1u;
            const int value = absolute ? reader.s16() : previous[k] + reader.s8();
            previous[k] = value;
            values[k].append(value);
        }
    }
    if (reader.shortPacket)
        return {};
    if (counter)
        *counter = packetCounter;
    return values;
}

float envelopeValue(int value)
{
    const float scaled = float(value * QuillotarDevice::EMGResolution);
    return scaled < 0.0f ? 0.0f : scaled;
}

QList<float> scaled(const QList<int> &values, double factor)
{
    QList<float> result;
    result.reserve(values.size());
    for (int value : values)
        result.append(float(value * factor));
    return result;
}

} // namespace

int QuillotarDevice::read3BytesToInt(const QByteArray &packet, int offset)
{
    if (offset < 0 || qsizetype(offset) + 2 >= packet.size())
        return 0;
    const auto at = [&](int i) { return quint32(uchar(packet.at(offset + i))); };
    quint32 value = at(0) << 16 | at(1) << 8 | at(2);
    if (value & 0x800000u)
        value |= 0xFF000000u;
    return int(value);
}

QList<QList<float>> QuillotarDevice::ParseData(const QByteArray &packet, int channels, int refA1,
                                               int refA2, const QList<double> &gains,
                                               const QList<double> &offsets, ushort *)
{
    const int transmitted = channels == 1 ? 2 : channels;
    if (transmitted <= 0 || transmitted > 32)
        return {};
    const bool wide = transmitted > 16;
    const int samples = wide ? 3 : 4;
    const int codeBytes = wide ? 8 : 4;
    const qsizetype largest = qsizetype(3) * transmitted
                              + qsizetype(samples - 1) * (codeBytes + 4 * transmitted);

    QList<QList<int>> counts(transmitted);
    PacketReader reader{packet};
    if (packet.size() <= largest) {
        for (int j = 0; j < transmitted; ++j)
            counts[j].append(reader.s24());
        for (int s = 1; s < samples && !reader.shortPacket; ++s) {
            const quint64 codes = reader.u(codeBytes);
            for (int j = 0; j < transmitted; ++j) {
                const int previous = counts[j].constLast();
                switch ((codes >> (2 * j)) & 3u) {
                case 0: counts[j].append(previous + reader.s8()); break;
                case 1: counts[j].append(previous + reader.s16()); break;
                case 2: counts[j].append(reader.s24()); break;
                default:
                    reader.skip(4);
                    counts[j].append(0);
                    break;
                }
            }
        }
    }
    const bool rejected = packet.size() > largest || reader.shortPacket;

    QList<QList<float>> block(transmitted);
    if (!rejected) {
        for (int j = 0; j < transmitted; ++j) {
            const double gain = gains.value(j, 1.0);
            const double offset = offsets.value(j, 0.0);
            block[j].reserve(samples);
            for (int x : std::as_const(counts[j]))
                block[j].append(float((x - offset) * BeltResolution * gain));
        }
    }

    if (refA1 >= 0 && refA1 < transmitted) {
        for (int j = 0; j < transmitted; ++j) {
            if (j == refA1)
                continue;
            for (qsizetype i = 0; i < block[j].size(); ++i)
                block[j][i] -= block[refA1][i];
        }
        if (refA2 >= 0 && refA2 < transmitted && refA2 != refA1) {
            block.removeAt(qMax(refA1, refA2));
            block.removeAt(qMin(refA1, refA2));
        } else {
            block.removeAt(refA1);
        }
        if (transmitted == 2)
            block.removeLast();
        return block;
    }
    if (transmitted == 2) {
        QList<float> difference;
        for (qsizetype i = 0; i < block[0].size(); ++i)
            difference.append(block[0][i] - block[1][i]);
        return {difference};
    }
    return block;
}

QList<QList<float>> QuillotarDevice::ParseData16to1(const QByteArray &packet, ushort *counter)
{
    return ParseData(packet, 1, -1, -1, {}, {}, counter);
}

QList<QList<float>> QuillotarDevice::ParseSingleChannelData(const QByteArray &packet,
                                                            double resolution, ushort *counter)
{
    constexpr int samples = 32;
    if (packet.size() <= 30 || packet.size() > 6 + 2 * samples)
        return emptyChannels(1);
    PacketReader reader{packet};
    const ushort packetCounter = ushort(reader.u(2));
    const quint32 flags = quint32(reader.u(4));
    QList<int> values;
    values.reserve(samples);
    int previous = 0;
    for (int i = 0; i < samples; ++i) {
        int value = (flags >> i) & 1u ? reader.s16() : previous + reader.s8();
        if (value == 32767)
            value = 0;
        values.append(value);
        previous = value;
    }
    if (reader.shortPacket)
        return emptyChannels(1);
    if (counter)
        *counter = packetCounter;
    return {scaled(values, resolution)};
}

QList<QList<float>> QuillotarDevice::ParseEMGData(const QByteArray &packet, ushort *counter)
{
    return ParseSingleChannelData(packet, EMGResolution, counter);
}

QList<QList<float>> QuillotarDevice::ParseECGData(const QByteArray &packet, ushort *counter)
{
    return ParseSingleChannelData(packet, EcgResolution, counter);
}

QList<QList<float>> QuillotarDevice::ParseEEMGData(const QByteArray &packet, ushort *counter)
{
    constexpr int samples = 8;
    if (packet.size() <= 10 || packet.size() > 2 + 3 * samples)
        return emptyChannels(1);
    PacketReader reader{packet};
    const ushort packetCounter = ushort(reader.u(2));
    QList<float> envelope;
    int previous = 0;
    for (int i = 0; i < samples; ++i) {
        const int marker = int(reader.u(1));
        const int value = marker == 1 ? reader.s16() : previous + reader.s8();
        previous = value;
        envelope.append(envelopeValue(value));
    }
    if (reader.shortPacket)
        return emptyChannels(1);
    if (counter)
        *counter = packetCounter;
    return {envelope};
}

QList<QList<float>> QuillotarDevice::ParseEEMG_XYZData(const QByteArray &packet, ushort *counter,
                                                       bool withGyro, double accScale,
                                                       double gyroScale)
{
    const int streams = withGyro ? 7 : 4;
    const QList<QList<int>> values = decodeMotion(packet, counter, streams, 0);
    if (values.isEmpty())
        return emptyChannels(streams);
    QList<QList<float>> block;
    QList<float> envelope;
    for (int value : values[0])
        envelope.append(envelopeValue(value));
    block.append(envelope);
    for (int k = 1; k < streams; ++k)
        block.append(scaled(values[k], k < 4 ? accScale * AccResolution : gyroScale * GyroResolution));
    return block;
}

std::pair<QList<QList<float>>, QList<QList<float>>>
QuillotarDevice::ParseEEMG_XYZData_Separate(const QByteArray &packet, ushort *counter,
                                            bool withGyro, double accScale, double gyroScale)
{
    QList<QList<float>> all = ParseEEMG_XYZData(packet, counter, withGyro, accScale, gyroScale);
    if (all.size() <= 3)
        return {};
    QList<QList<float>> envelope{all.takeFirst()};
    return {envelope, all};
}

QList<QList<float>> QuillotarDevice::ParseXYZData(const QByteArray &packet, ushort *counter,
                                                  bool withGyro, int bitOffset, double accScale,
                                                  double gyroScale)
{
    const int streams = withGyro ? 6 : 3;
    if (bitOffset < 0 || bitOffset + streams > 8)
        return emptyChannels(streams);
    const QList<QList<int>> values = decodeMotion(packet, counter, streams, bitOffset);
    if (values.isEmpty())
        return emptyChannels(streams);
    QList<QList<float>> block;
    for (int k = 0; k < streams; ++k)
        block.append(scaled(values[k], k < 3 ? accScale * AccResolution : gyroScale * GyroResolution));
    // The sensor reports a dropped last value as exactly 0.
    QList<float> &last = block.last();
    if (last.size() > 2 && last.constLast() == 0.0f)
        last.last() = last.at(last.size() - 2);
    return block;
}
