/*
 * Drives a family of Bluetooth LE biosignal devices, multi-channel belts and caps as well as EMG
 * and ECG sensors, from service discovery to scaled samples. The advertised name and the variant
 * fix the device kind, channel names and rate at construction. Discovery then fills in the
 * characteristic handles in whatever order the services answer, and a start requested too early
 * stays pending until the needed ones are there. Starting enables notifications, sends a signed
 * settings packet and, for belts, reads the calibration. Notifications are decoded by static
 * parsers, which return empty channels for a malformed packet, and deliver() counts those instead
 * of emitting them.
 */
#include "QuillotarDevice.h"

#include "DeviceFamilies.h"

#include "BleTransport.h"
#include "DataCounter.h"
#include "GlobalConsole.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QMetaType>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QtEndian>

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The rates as the settings editor shows them, for the catalogues; looked up
// at run time by enumeration name and key.
[[maybe_unused]] const char *const enumeratorTexts[] = {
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
    // Held by reference, so the packet must outlive the reader.
    const QByteArray &packet;
    // Advanced by the reads after has() has agreed, so it stays within 0 and the packet size.
    qsizetype at = 0;
    // Once set it stays set. Decoders may therefore run on through zeros and test it once at the
    // end.
    bool shortPacket = false;

    bool has(qsizetype bytes)
    {
        // Comparing with the bytes left avoids a sum that could overflow.
        if (at < 0 || bytes > packet.size() - at) {
            shortPacket = true;
            return false;
        }
        return true;
    }
    // Does no check against the packet end by itself; the callers ask has() first.
    uchar byte(qsizetype offset) const { return uchar(packet.at(offset)); }
    int s8()
    {
        if (!has(1))
            return 0;
        // The cast through qint8 restores the sign: byte FE is a step of -2.
        return int(qint8(byte(at++)));
    }
    int s16()
    {
        if (!has(2))
            return 0;
        // Low byte first: 34 12 reads as 4660, and FE FF as -2.
        const int value = int(qint16(quint16(byte(at)) | quint16(byte(at + 1)) << 8));
        at += 2;
        return value;
    }
    int s24()
    {
        if (!has(3))
            return 0;
        // Unlike the 2-byte fields, these have the high byte first, which read3BytesToInt() takes
        // care of.
        const int value = QuillotarDevice::read3BytesToInt(packet, int(at));
        at += 3;
        return value;
    }
    // Unsigned, low byte first, for at most 8 bytes. It serves the counters, flag fields and code
    // words, where a sign would be wrong.
    quint64 u(int bytes)
    {
        if (!has(bytes))
            return 0;
        quint64 value = 0;
        // Runs from the last byte down, so the first one ends up lowest: 01 02 gives 0x0201.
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

QList<QList<float>> noSamples(qsizetype count)
{
    // The channels are there but hold nothing; deliver() takes an empty first channel as the sign
    // of a rejected packet.
    return QList<QList<float>>(count);
}

// The motion layout: the counter, then 8 samples of a flag byte and one field
// per stream (2 bytes absolute when the stream's flag bit is set, else a
// 1-byte step). Empty when the packet is not one.
QList<QList<int>> decodeMotion(const QByteArray &packet, ushort *counter, int streams, int bitOffset)
{
    constexpr int samples = 8;
    // The upper bound is the case where each field is absolute: 2 + 8 x 7 = 58 bytes for 3 streams
    // and 122 for 7. The lower bound is a quick refusal; a longer packet that still ends early is
    // caught by the reader.
    if (packet.size() <= 10 || packet.size() > 2 + samples * (1 + 2 * streams))
        return {};
    PacketReader reader{packet};
    const ushort packetCounter = ushort(reader.u(2));
    QList<QList<int>> values(streams);
    // Steps add up per stream. They start from 0 in each packet, so a lost packet does not shift
    // the next one.
    QList<int> previous(streams, 0);
    for (int i = 0; i < samples; ++i) {
        const uint flags = uint(reader.u(1));
        for (int k = 0; k < streams; ++k) {
            // bitOffset is the bit of the first stream within the flag byte, and bitOffset +
            // streams must not exceed 8.
            const bool absolute = (flags >> (bitOffset + k)) & 1u;
            const int value = absolute ? reader.s16() : previous[k] + reader.s8();
            previous[k] = value;
            values[k].append(value);
        }
    }
    if (reader.shortPacket)
        return {};
    // Written after the packet has been accepted, so the caller's counter is unchanged by a
    // refused one.
    if (counter)
        *counter = packetCounter;
    return values;
}

float envelopeValue(int value)
{
    // Negative results are cut to 0, since steps can take the running value below it.
    const float scaled = float(value * QuillotarDevice::EMGResolution);
    return scaled < 0.0f ? 0.0f : scaled;
}

QList<float> scaledValues(const QList<int> &values, double factor)
{
    QList<float> result;
    result.reserve(values.size());
    // The product is formed in double and narrowed to float once.
    for (int value : values)
        result.append(float(value * factor));
    return result;
}

} // namespace

int QuillotarDevice::read3BytesToInt(const QByteArray &packet, int offset)
{
    // The offset is widened before 2 is added, so a large int offset cannot overflow. An offset
    // that does not leave three bytes gives 0, which a caller cannot tell from a real 0.
    if (offset < 0 || qsizetype(offset) + 2 >= packet.size())
        return 0;
    const auto at = [&](int i) { return quint32(uchar(packet.at(offset + i))); };
    quint32 value = at(0) << 16 | at(1) << 8 | at(2);
    // Bit 23 is the sign: FF FF FE becomes 0xFFFFFFFE, which is -2, while 00 01 00 stays 256.
    if (value & 0x800000u)
        value |= 0xFF000000u;
    return int(value);
}

QList<QList<float>> QuillotarDevice::ParseData(const QByteArray &packet, int channels, int refA1,
                                               int refA2, const QList<double> &gains,
                                               const QList<double> &offsets, ushort *)
{
    // A one-channel device sends two channels, whose difference is formed at the end.
    const int transmitted = channels == 1 ? 2 : channels;
    if (transmitted <= 0 || transmitted > 32)
        return {};
    // Two code bits per channel make 32 bits for up to 16 channels and 64 beyond that, hence the
    // limit of 32. The wide form carries 3 samples per packet instead of 4.
    const bool wide = transmitted > 16;
    const int samples = wide ? 3 : 4;
    const int codeBytes = wide ? 8 : 4;
    // The largest packet has a 3-byte start value per channel and then 4 bytes for each later
    // value. That is 48 + 3 x (4 + 64) = 252 bytes for 16 channels and 63 + 2 x (8 + 84) = 247 for
    // 21.
    const qsizetype largest = qsizetype(3) * transmitted
                              + qsizetype(samples - 1) * (codeBytes + 4 * transmitted);

    QList<QList<int>> counts(transmitted);
    PacketReader reader{packet};
    if (packet.size() <= largest) {
        // The first sample is absolute for each channel and gives the later steps their base, so a
        // packet can be decoded without its predecessor.
        for (int j = 0; j < transmitted; ++j)
            counts[j].append(reader.s24());
        for (int s = 1; s < samples && !reader.shortPacket; ++s) {
            // One code word precedes the values of each later sample; bits 2j and 2j+1 tell how
            // channel j is stored.
            const quint64 codes = reader.u(codeBytes);
            for (int j = 0; j < transmitted; ++j) {
                const int previous = counts[j].constLast();
                switch ((codes >> (2 * j)) & 3u) {
                // Codes 0 and 1 are steps from the previous value, in 1 or 2 bytes, and code 2 is
                // a new absolute value. From 1000, code 0 with byte FB gives 995.
                case 0: counts[j].append(previous + reader.s8()); break;
                case 1: counts[j].append(previous + reader.s16()); break;
                case 2: counts[j].append(reader.s24()); break;
                default:
                    // Code 3 takes 4 bytes that are passed over. The value becomes 0, and a step
                    // in the following sample counts from there.
                    reader.skip(4);
                    counts[j].append(0);
                    break;
                }
            }
        }
    }
    const bool rejected = packet.size() > largest || reader.shortPacket;

    // A refused packet leaves these channels empty but still goes through the referencing below,
    // so the result keeps the usual number of channels.
    QList<QList<float>> block(transmitted);
    if (!rejected) {
        for (int j = 0; j < transmitted; ++j) {
            // Missing entries mean gain 1 and offset 0, which lets callers pass empty lists.
            const double gain = gains.value(j, 1.0);
            const double offset = offsets.value(j, 0.0);
            block[j].reserve(samples);
            // The offset is in raw counts and so comes off before scaling. as_const keeps the loop
            // from detaching the list.
            for (int x : std::as_const(counts[j]))
                block[j].append(float((x - offset) * BeltResolution * gain));
        }
    }

    if (refA1 >= 0 && refA1 < transmitted) {
        for (int j = 0; j < transmitted; ++j) {
            // The reference is skipped so that it is not zeroed before the channels after it have
            // been subtracted.
            if (j == refA1)
                continue;
            for (qsizetype i = 0; i < block[j].size(); ++i)
                block[j][i] -= block[refA1][i];
        }
        if (refA2 >= 0 && refA2 < transmitted && refA2 != refA1) {
            // The higher index goes first, because removing the lower one would shift it: with 16
            // and 17, channel 17 is removed and then 16. The second reference is dropped as a
            // channel but is not subtracted from the others.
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
        // The one-channel signal is the first transmitted channel minus the second.
        QList<float> difference;
        for (qsizetype i = 0; i < block[0].size(); ++i)
            difference.append(block[0][i] - block[1][i]);
        return {difference};
    }
    return block;
}

QList<QList<float>> QuillotarDevice::ParseData16to1(const QByteArray &packet, ushort *counter)
{
    // One channel without a reference, and empty lists for unit gains and zero offsets, so the
    // result is the difference of the two transmitted channels.
    return ParseData(packet, 1, -1, -1, {}, {}, counter);
}

QList<QList<float>> QuillotarDevice::ParseSingleChannelData(const QByteArray &packet,
                                                            double resolution, ushort *counter)
{
    constexpr int samples = 32;
    // The bound above is 2 counter bytes, 4 flag bytes and 32 values of 2 bytes, 70 in all. With
    // 1-byte steps throughout a packet needs 38, and one between the lower bound and its real need
    // fails in the reader.
    if (packet.size() <= 30 || packet.size() > 6 + 2 * samples)
        return noSamples(1);
    PacketReader reader{packet};
    const ushort packetCounter = ushort(reader.u(2));
    const quint32 flags = quint32(reader.u(4));
    QList<int> values;
    values.reserve(samples);
    int previous = 0;
    for (int i = 0; i < samples; ++i) {
        // Bit i of the flags belongs to sample i: set means a 2-byte absolute value, clear a
        // 1-byte step from the sample before.
        int value = (flags >> i) & 1u ? reader.s16() : previous + reader.s8();
        // This value is replaced by 0 before it is stored, so it also becomes the base of a
        // following step.
        if (value == 32767)
            value = 0;
        values.append(value);
        previous = value;
    }
    if (reader.shortPacket)
        return noSamples(1);
    if (counter)
        *counter = packetCounter;
    return {scaledValues(values, resolution)};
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
        return noSamples(1);
    PacketReader reader{packet};
    const ushort packetCounter = ushort(reader.u(2));
    QList<float> envelope;
    int previous = 0;
    for (int i = 0; i < samples; ++i) {
        const int marker = int(reader.u(1));
        // Here each sample has a marker byte of its own instead of a bit in a common flag field.
        // Marker 1 announces an absolute value, and any other marker a step. A packet therefore
        // takes 18 to 26 bytes.
        const int value = marker == 1 ? reader.s16() : previous + reader.s8();
        previous = value;
        envelope.append(envelopeValue(value));
    }
    if (reader.shortPacket)
        return noSamples(1);
    if (counter)
        *counter = packetCounter;
    return {envelope};
}

QList<QList<float>> QuillotarDevice::ParseEEMG_XYZData(const QByteArray &packet, ushort *counter,
                                                       bool withGyro, double accScale,
                                                       double gyroScale)
{
    // The order is the envelope, three accelerometer axes and, if present, three gyroscope axes.
    const int streams = withGyro ? 7 : 4;
    const QList<QList<int>> values = decodeMotion(packet, counter, streams, 0);
    if (values.isEmpty())
        return noSamples(streams);
    QList<QList<float>> block;
    QList<float> envelope;
    // The envelope has its own scale and its cut at 0, so it is handled apart from the motion
    // streams.
    for (int value : values[0])
        envelope.append(envelopeValue(value));
    block.append(envelope);
    // Streams 1 to 3 get the accelerometer factor and 4 to 6 the gyroscope factor.
    for (int k = 1; k < streams; ++k)
        block.append(scaledValues(values[k], k < 4 ? accScale * AccResolution : gyroScale * GyroResolution));
    return block;
}

std::pair<QList<QList<float>>, QList<QList<float>>>
QuillotarDevice::ParseEEMG_XYZData_Separate(const QByteArray &packet, ushort *counter,
                                            bool withGyro, double accScale, double gyroScale)
{
    // A refused packet comes back as 4 or 7 empty channels and passes the size test, so the caller
    // must still look into the envelope for samples.
    QList<QList<float>> all = ParseEEMG_XYZData(packet, counter, withGyro, accScale, gyroScale);
    if (all.size() <= 3)
        return {};
    // Taking the envelope out leaves just the motion streams in the list returned as the second
    // part.
    QList<QList<float>> envelope{all.takeFirst()};
    return {envelope, all};
}

QList<QList<float>> QuillotarDevice::ParseXYZData(const QByteArray &packet, ushort *counter,
                                                  bool withGyro, int bitOffset, double accScale,
                                                  double gyroScale)
{
    const int streams = withGyro ? 6 : 3;
    // The flags of all streams must fit into one byte; six streams may start at bit 2 at the
    // latest.
    if (bitOffset < 0 || bitOffset + streams > 8)
        return noSamples(streams);
    const QList<QList<int>> values = decodeMotion(packet, counter, streams, bitOffset);
    if (values.isEmpty())
        return noSamples(streams);
    QList<QList<float>> block;
    for (int k = 0; k < streams; ++k)
        block.append(scaledValues(values[k], k < 3 ? accScale * AccResolution : gyroScale * GyroResolution));
    // The sensor reports a dropped last value as exactly 0.
    QList<float> &last = block.last();
    if (last.size() > 2 && last.constLast() == 0.0f)
        last.last() = last.at(last.size() - 2);
    return block;
}

namespace {

const QString kBle = QStringLiteral("BLE_DEVICE");

void beltConsole(const QString &text)
{
    GlobalConsole::writeItem(text, kBle);
}

QBluetoothUuid beltUuid(const char *text)
{
    return QBluetoothUuid(QUuid(QString::fromLatin1(text)));
}

// Works on its own copy and keeps the order of the remaining names, so they still line up with the
// channels that ParseData() returns after dropping the references.
QStringList withoutNames(QStringList names, const QStringList &removed)
{
    for (const QString &name : removed)
        names.removeAll(name);
    return names;
}

QuillotarDevice::KeyProvider &keyProvider()
{
    // Shared by all devices of the program and empty until setKeyProvider() is called. As a local
    // static it exists whenever it is first asked for.
    static QuillotarDevice::KeyProvider provider;
    return provider;
}

void putBigEndian(QByteArray &out, quint64 value, int bytes)
{
    // High byte first: the value 30 in 4 bytes gives 00 00 00 1e.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The sensors' packets differ only in their rate byte, the gyroscope range
// and the stream mask.
QByteArray sensorPacket(int rateCode, int second, int accelerometer, int gyro, int streams)
{
    QByteArray packet;
    packet.append(char(0x01));
    packet.append(char(rateCode));
    packet.append(char(second));
    packet.append(char(accelerometer));
    // A negative value leaves the byte out altogether, giving 9 bytes instead of 10. Devices
    // without the gyroscope setting get the shorter form.
    if (gyro >= 0)
        packet.append(char(gyro));
    packet.append(char(streams));
    packet.append(QByteArray::fromHex("00000200"));
    return packet;
}

} // namespace

const QStringList QuillotarDevice::TW_ChanNames16{
    "Fp1", "Fp2", "F3", "F4", "C3", "C4", "P3", "P4", "O1", "O2", "T7", "T8", "Fz", "Cz", "Pz", "Aux"};
const QStringList QuillotarDevice::TW_ChanNames1{"ECG"};
// The order is that of the transmitted channels. construct() looks up A1 and A2 here, 16 and 17,
// and ParseData() uses those positions, so reordering the names would change the reference.
const QStringList QuillotarDevice::TW_ChanNames21{"Fp1", "Fp2", "F3", "F4", "C3", "C4", "P3",
                                                  "P4",  "O1",  "O2", "F7", "F8", "T3", "T4",
                                                  "T5",  "T6",  "A1", "A2", "Fz", "Cz", "Pz"};
// Built from the list above, so it must stay below it: statics of one source file are initialised
// in the order of their definitions.
const QStringList QuillotarDevice::TW_ChanNames21Opt = withoutNames(TW_ChanNames21, {"A1", "A2"});
// The same 21 channels in another transmission order; A1 is at 17 and A2 at 1.
const QStringList QuillotarDevice::TW_ChanNames21Mini{"C4", "A2", "F8", "P8", "F4", "P4", "Fp2",
                                                      "O2", "Cz", "Pz", "Fz", "O1", "Fp1", "P3",
                                                      "F3", "P7", "F7", "A1", "C3", "T3", "T4"};
const QStringList QuillotarDevice::TW_ChanNames21MiniOpt = withoutNames(TW_ChanNames21Mini, {"A1", "A2"});
// Devices listed here are treated as one-channel ones whatever variant was chosen; construct() and
// subName() both look them up without regard to case.
const QStringList QuillotarDevice::SerialList{
    "TW2-EEG16-1033", "TW2-EEG16-1112", "TW2-EEG16-1086", "TW2-EEG16-1106", "TW2-EEG16-1107",
    "TW2-EEG16-1108", "TW2-EEG16-1109", "TW2-EEG16-1110", "TW2-EEG16-1111", "TW2-EEG16-1162",
    "TW2-EEG16-1163", "TW2-EEG16-1164", "TW2-EEG16-1165", "TW2-EEG16-1166", "TW2-EEG16-1167",
    "TW2-EEG16-1168", "TW2-EEG16-1169", "TW2-EEG16-1170", "TW2-EEG16-1171"};
// The variant texts act as switches elsewhere: a leading \"eEMG\" selects the envelope, \"XYZ\"
// the motion streams and \"XYZg\" the gyroscope. Changing one means changing those tests and the
// masks of the settings packets.
const QStringList QuillotarDevice::EcgViraVariants{"ECG", "ECGXYZ"};
const QStringList QuillotarDevice::EmgViraVariants{"eEMG", "EMG", "ECG", "eEMGXYZ", "EMGXYZ"};
const QStringList QuillotarDevice::EmgViraGyroVariants{"eEMG", "EMG", "ECG", "eEMGXYZg", "EMGXYZg"};

// Discovery, reads and notifications are matched against these identifiers, so each is written
// down once.
QBluetoothUuid QuillotarDevice::dataServiceUuid() { return beltUuid("{5775ab91-ee53-57e1-a77b-1c87183bd78c}"); }
QBluetoothUuid QuillotarDevice::controlServiceUuid() { return beltUuid("{a183c5a7-1e93-8deb-a113-e8d5bb5581db}"); }
QBluetoothUuid QuillotarDevice::sampleCharacteristicUuid() { return beltUuid("{75851135-953a-7739-c781-5a935531397a}"); }
QBluetoothUuid QuillotarDevice::ecgSampleCharacteristicUuid() { return beltUuid("{59573ef1-5389-575f-87d5-5f31fcdcba7b}"); }
QBluetoothUuid QuillotarDevice::impedanceCharacteristicUuid() { return beltUuid("{7cece531-5773-5598-b885-5c193377de57}"); }
QBluetoothUuid QuillotarDevice::emgAuxCharacteristicUuid() { return beltUuid("{a397cc38-e8c3-5d7c-9353-31bae53881ff}"); }
QBluetoothUuid QuillotarDevice::ecgMotionCharacteristicUuid() { return beltUuid("{aae8a15e-db13-53fd-9efc-1fab1717aee5}"); }
QBluetoothUuid QuillotarDevice::commandCharacteristicUuid() { return beltUuid("{7395ca15-5997-5a1b-a138-75a7a573b8e5}"); }
QBluetoothUuid QuillotarDevice::calibrationCharacteristicUuid() { return beltUuid("{13553757-7d95-5fd9-91b3-87cf759abc79}"); }
// The standard 16-bit Bluetooth identifier of the firmware revision string.
QBluetoothUuid QuillotarDevice::firmwareRevisionUuid() { return QBluetoothUuid(quint16(0x2A26)); }

QuillotarDevice::QuillotarDevice(const QBluetoothDeviceInfo &info, QObject *parent,
                                 const QString &variant)
    : AbstractBleDevice(info, parent)
{
    construct(variant);
}

QuillotarDevice::QuillotarDevice(const QBluetoothDeviceInfo &info, BleTransport *link,
                                 QObject *parent, const QString &variant)
    : AbstractBleDevice(info, link, parent)
{
    // Differs from the other constructor just in taking the transport from the caller; the setup
    // by name is the same.
    construct(variant);
}

QuillotarDevice::~QuillotarDevice() = default;

void QuillotarDevice::construct(const QString &variant)
{
    // The initialiser of a local static runs once, so the types are registered with the first
    // device and not again.
    static const bool registered = [] {
        qRegisterMetaType<TW2_Frequency>();
        qRegisterMetaType<EmgVira_Frequency>();
        qRegisterMetaType<EcgVira_Frequency>();
        qRegisterMetaType<ExG_Accelerometer>();
        qRegisterMetaType<ExG_Gyro>();
        return true;
    }();
    Q_UNUSED(registered)

    const QString name = bleDeviceInfo.name();
    // deviceName may be rewritten for display below, while devicePrivateName keeps the advertised
    // name, on which hasImpedance() relies.
    deviceName = name;
    devicePrivateName = name;
    deviceChannelNames = TW_ChanNames16;
    deviceVariant = variant;
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    // \"TW2-EEG21-1033\" gives \"1033\"; a name without a dash is taken whole.
    deviceSerialNumber = dash >= 0 ? name.mid(dash + 1) : name;
    const auto starts = [&](const char *prefix) {
        return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    };
    const bool inSerialList = SerialList.contains(name, Qt::CaseInsensitive);
    const auto oneChannel = [&] {
        // Turns \"TW2-EEG16-1112\" into \"KAB-1112\". DeviceVariants() recognises the new form
        // when variants() passes it the display name.
        deviceName.replace(QStringLiteral("TW2-EEG16-"), QStringLiteral("KAB-"));
        deviceChannelNames = TW_ChanNames1;
        deviceSamplingRate = float(DefaultTW2Frequency);
    };
    // Tested ahead of the prefixes, so this device keeps its 16 channels even if a one-channel
    // variant was chosen.
    if (name == QLatin1String("TW2-EEG16-1024")) {
        deviceName = QStringLiteral("ZV16-Cap (0001)");
    } else if (starts("TW2-EEG21-")) {
        // Two lists are needed: the full one gives the positions of A1 and A2 among the
        // transmitted channels, the other names the channels left after referencing.
        const QStringList base = variant == QLatin1String("Mini") ? TW_ChanNames21Mini : TW_ChanNames21;
        deviceChannelNames = variant == QLatin1String("Mini") ? TW_ChanNames21MiniOpt : TW_ChanNames21Opt;
        refIndexA1 = int(base.indexOf(QStringLiteral("A1")));
        refIndexA2 = int(base.indexOf(QStringLiteral("A2")));
        deviceSamplingRate = float(DefaultTW2Frequency);
    } else if (starts("EMG-VIRA")) {
        kind = TypeEmg;
        readModelService = false;
        deviceSamplingRate = float(DefaultEmgViraFrequency);
        deviceChannelNames = QStringList{QStringLiteral("EMG")};
        // Covers \"eEMG\", \"eEMGXYZ\" and \"eEMGXYZg\", whose envelope comes at a fixed 100 Hz
        // instead of the configured EMG rate.
        if (variant.startsWith(QLatin1String("eEMG"))) {
            deviceSamplingRate = 100;
            deviceChannelNames = QStringList{QStringLiteral("eEMG")};
        } else if (variant == QLatin1String("ECG")) {
            deviceChannelNames = QStringList{QStringLiteral("ECG")};
        }
        bool number = false;
        const int serial = deviceSerialNumber.toInt(&number);
        // Serials above 1085 use the longer settings packet and may send gyroscope streams. A
        // serial that is not a number counts as the older generation. DeviceVariants() has the
        // same threshold and must change with it.
        gyroGeneration = number && serial > 1085;
    } else if (starts("ECG-VIRA")) {
        kind = TypeEcg;
        readModelService = false;
        deviceSamplingRate = float(DefaultEcgViraFrequency);
        deviceChannelNames = QStringList{QStringLiteral("ECG")};
    } else if (inSerialList) {
        oneChannel();
    } else if (starts("TW2-EEG16-")
               && (variant == QLatin1String("ECGx1") || variant == QLatin1String("ECG"))) {
        oneChannel();
    }
    if (kind == TypeBelt) {
        // The belt streams at the class-wide rate whatever the name; every
        // belt gets it so that the hub records at the rate it receives.
        deviceSamplingRate = float(DefaultTW2Frequency);
        // A belt of 16 named channels delivers them all: referenced to "Aux"
        // it would lose one and no longer match its names.
        if (deviceChannelNames.size() <= 16) {
            refIndexA1 = -1;
            refIndexA2 = -1;
        }
    }
    deviceChannelCount = int(deviceChannelNames.size());
    // The two references are sent but not named: 19 names mean 21 transmitted channels, while 16
    // stay 16. ParseData() depends on this number to find the values in a packet.
    transmittedChannelCount = deviceChannelCount > 18 ? deviceChannelCount + 2 : deviceChannelCount;
}

QStringList QuillotarDevice::ValidNames()
{
    // The list is fetched once and kept for later calls.
    static const QStringList names = DeviceFamilies::beltValidNames();
    return names;
}

bool QuillotarDevice::isQuillotarName(const QString &name)
{
    return nameHasPrefix(name, ValidNames());
}

QStringList QuillotarDevice::DeviceVariants(const QString &name)
{
    // Must come before the prefix tests, as a renamed one-channel device no longer begins with its
    // advertised prefix.
    if (name.contains(QLatin1String("KAB")))
        return {QStringLiteral("ECG")};
    if (name.startsWith(QLatin1String("TW2-EEG16")))
        return {QStringLiteral("EEGx16"), QStringLiteral("ECGx1")};
    if (name.startsWith(QLatin1String("ECG-VIRA")))
        return EcgViraVariants;
    if (name.startsWith(QLatin1String("EMG-VIRA"))) {
        bool number = false;
        const int serial = name.mid(name.lastIndexOf(QLatin1Char('-')) + 1).toInt(&number);
        // Without a numeric serial the generation is unknown, so no variants are offered.
        if (!number)
            return {};
        return serial > 1085 ? EmgViraGyroVariants : EmgViraVariants;
    }
    if (name.contains(QLatin1String("EEG21")))
        return {QStringLiteral("Tamsoly"), QStringLiteral("Mini")};
    return {QStringLiteral("ECG"), QStringLiteral("EEG")};
}

DeviceCapability QuillotarDevice::capabilityByDeviceName(const QString &name, const QString &variant,
                                                         bool factory)
{
    // Answers from name and variant alone, without a device object. The channel names and rates
    // repeat the choices of construct() and have to be kept in step with them. A name of no known
    // family returns the default-constructed capability.
    DeviceCapability capability;
    if (name.startsWith(QLatin1String("EMG-VIRA"), Qt::CaseInsensitive)) {
        capability.channelNames = QStringList{QStringLiteral("EMG")};
        // factory selects a fixed rate instead of the one currently configured for the class.
        capability.frequency = factory ? 1000 : int(DefaultEmgViraFrequency);
        if (variant.startsWith(QLatin1String("eEMG"))) {
            capability.channelNames = QStringList{QStringLiteral("eEMG")};
            // The envelope rate is 100 Hz with or without factory.
            capability.frequency = 100;
        } else if (variant == QLatin1String("ECG")) {
            capability.channelNames = QStringList{QStringLiteral("ECG")};
        }
        capability.model = QStringLiteral("EMG-VIRA");
    } else if (name.startsWith(QLatin1String("ECG-VIRA"), Qt::CaseInsensitive)) {
        capability.channelNames = QStringList{QStringLiteral("ECG")};
        capability.frequency = factory ? 1000 : int(DefaultEcgViraFrequency);
        capability.model = QStringLiteral("ECG-VIRA");
    } else if (name.startsWith(QLatin1String("TW2"), Qt::CaseInsensitive)) {
        const bool cap = name.indexOf(QLatin1String("EEG21")) > 0;
        capability.channelNames = cap ? TW_ChanNames21Opt : TW_ChanNames16;
        capability.frequency = factory ? 250 : int(DefaultTW2Frequency);
        capability.model = cap ? QStringLiteral("Quillotar") : QStringLiteral("Quillotar16");
    }
    return capability;
}

QString QuillotarDevice::subName(const QString &name)
{
    if (!SerialList.contains(name, Qt::CaseInsensitive))
        return name;
    // A copy is needed because replace() changes the string in place. The result matches the
    // display name that construct() gives the same device.
    QString result = name;
    return result.replace(QStringLiteral("TW2-EEG16-"), QStringLiteral("KAB-"));
}

bool QuillotarDevice::hasImpedance() const
{
    // Asks the advertised name: the display name of a one-channel belt no longer starts with
    // \"TW2\".
    return devicePrivateName.startsWith(QLatin1String("TW2"))
           && devicePrivateName != QLatin1String("TW2-EEG16-1024");
}

bool QuillotarDevice::hasAccelerometer() const
{
    return deviceVariant.contains(QLatin1String("XYZ"));
}

bool QuillotarDevice::hasGyros() const
{
    // Both are required: the variant text alone says nothing about what the device can send.
    return gyroGeneration && deviceVariant.contains(QLatin1String("XYZg"));
}

QString QuillotarDevice::deviceType() const { return QStringLiteral("Quillotar"); }
QString QuillotarDevice::deviceVersion() const { return modelNumber; }
QStringList QuillotarDevice::variants() const { return DeviceVariants(deviceName); }
QString QuillotarDevice::firmwareVersion() const { return firmwareRevision; }
bool QuillotarDevice::readStandardModelService() const { return readModelService; }
void QuillotarDevice::innerWatchConnection() {}

// ---- Packets and signatures

int QuillotarDevice::beltRateCode()
{
    // Taken from the class-wide rate that construct() and start() also give a belt as its sampling
    // rate, so packet and recording agree. 250 and any unlisted rate give code 1.
    switch (int(DefaultTW2Frequency)) {
    case 125: return 0;
    case 500: return 2;
    case 1000: return 3;
    default: return 1;
    }
}

int QuillotarDevice::ecgRateCode()
{
    // Codes differ from those of the belts: 500 is 0 here and 2 there. 1000 and any unlisted rate
    // give code 1.
    switch (int(DefaultEcgViraFrequency)) {
    case 500: return 0;
    case 2000: return 2;
    default: return 1;
    }
}

int QuillotarDevice::emgRateFlag()
{
    return int(DefaultEmgViraFrequency) == 2000 ? 1 : 0;
}

// Both settings records open alike: record kind, impedance switch, rate code.
QByteArray QuillotarDevice::settingsPacketHead(bool impedance)
{
    // Five bytes; at 250 Hz without impedance they are 01 00 00 01 00.
    QByteArray packet;
    packet.append(char(0x01));
    packet.append(char(impedance ? 1 : 0));
    packet.append(char(0));
    packet.append(char(beltRateCode()));
    packet.append(char(0));
    return packet;
}

QByteArray QuillotarDevice::beltSettingsPacket(bool impedance, bool oneChannel)
{
    QByteArray packet = settingsPacketHead(impedance);
    // A one-channel device gets its own value just for streaming; an impedance run uses the same
    // one as a 16-channel belt.
    packet.append(oneChannel && !impedance ? QByteArray::fromHex("0300") : QByteArray::fromHex("ffff"));
    packet.append(QByteArray::fromHex("000219"));
    putBigEndian(packet, 30, 4);
    putBigEndian(packet, 0, 2);
    putBigEndian(packet, 2, 2);
    return packet;
}

QByteArray QuillotarDevice::capSettingsPacket(bool impedance)
{
    QByteArray packet = settingsPacketHead(impedance);
    // One bit for each of the 21 transmitted channels, references included. Written low byte first
    // it is ff ff 1f 00.
    const quint32 mask = (1u << 21) - 1;
    for (int b = 0; b < 4; ++b)
        packet.append(char((mask >> (8 * b)) & 0xFF));
    packet.append(QByteArray::fromHex("000200000200"));
    return packet;
}

QByteArray QuillotarDevice::ecgSettingsPacket(const QString &variant)
{
    // With motion the stream byte is 0x0F, otherwise 0x01. The -1 below leaves out the gyroscope
    // byte.
    const int streams = variant.contains(QLatin1String("XYZ")) ? 0x0F : 0x01;
    return sensorPacket(ecgRateCode(), 0, int(EcgVira_AccelerometerRange), -1, streams);
}

QByteArray QuillotarDevice::ecgLeadOffPacket()
{
    QByteArray packet;
    packet.append(char(0x05));
    // The level is split into two bytes, the low one first.
    packet.append(char(EcgVira_LeadOffLevel_mV & 0xFF));
    packet.append(char(EcgVira_LeadOffLevel_mV >> 8));
    return packet;
}

QByteArray QuillotarDevice::emgSettingsPacket(const QString &variant, bool gyroGeneration)
{
    struct Mask { const char *variant; int plain; int gyro; };
    // Each variant has one stream byte per device generation. Variants missing here, such as
    // \"EMG\" and \"ECG\", keep 0x01 from the defaults below, as does a variant meant for the
    // other generation.
    static const Mask masks[] = {{"eEMG", 0x02, 0x02},     {"EMGXYZ", 0x1D, 0x01},
                                 {"eEMGXYZ", 0x1E, 0x01},  {"EMGXYZg", 0x01, 0xFD},
                                 {"eEMGXYZg", 0x01, 0xFE}};
    int plain = 0x01;
    int gyro = 0x01;
    for (const Mask &mask : masks) {
        // The whole text must match, so \"EMGXYZ\" does not also pick up \"EMGXYZg\".
        if (variant == QLatin1String(mask.variant)) {
            plain = mask.plain;
            gyro = mask.gyro;
        }
    }
    // The newer generation expects the gyroscope range in the packet, whether or not the variant
    // streams it, so its packet is one byte longer.
    if (gyroGeneration)
        return sensorPacket(emgRateFlag(), EmgVira_AveragingWindowEMG, int(EmgVira_AccelerometerRange),
                            int(EmgVira_GyroRange), gyro);
    return sensorPacket(emgRateFlag(), EmgVira_AveragingWindowEMG, int(EmgVira_AccelerometerRange),
                        -1, plain);
}

QByteArray QuillotarDevice::stopPacket()
{
    return QByteArray(1, char(0x02));
}

QByteArray QuillotarDevice::ledBytes(uchar a, uchar b, uchar c)
{
    QByteArray packet;
    // A zero byte leads, followed by the three values in the order given.
    packet.append(char(0));
    packet.append(char(a));
    packet.append(char(b));
    packet.append(char(c));
    return packet;
}

QuillotarDevice::SigningKeys QuillotarDevice::keysFromEnvironment()
{
    // Read once per program run; later changes of the environment have no effect. An unset
    // variable gives an empty array, which signData() refuses by its length.
    static const SigningKeys keys = [] {
        const auto read = [](const char *name) {
            return QByteArray::fromHex(qgetenv(name).trimmed());
        };
        return SigningKeys{read("KAVROLINTH_BELT_KEY"), read("KAVROLINTH_SENSOR_KEY"),
                           read("KAVROLINTH_SIGNING_IV")};
    }();
    return keys;
}

void QuillotarDevice::setKeyProvider(KeyProvider provider)
{
    // Replaces the source for all devices. An empty provider switches back to the environment.
    keyProvider() = std::move(provider);
}

QByteArray QuillotarDevice::signData(const QByteArray &payload, QuillotarType kind)
{
    const SigningKeys keys = keyProvider() ? keyProvider()() : keysFromEnvironment();
    // Belts have a key of their own, while the EMG and ECG sensors share one; the initialisation
    // vector is common to all.
    const QByteArray key = kind == TypeBelt ? keys.beltKey : keys.sensorKey;
    // AES-128 needs a 16-byte key and a 16-byte vector, and OpenSSL would read that many bytes
    // whatever the arrays hold. An empty result tells the caller that nothing can be signed.
    if (key.size() != 16 || keys.iv.size() != 16)
        return {};
    // The digest is 32 bytes whatever the payload length, so the signature has a fixed size too.
    const QByteArray digest = QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    if (!context)
        return {};
    // One block more than the digest, because OpenSSL may ask for output room beyond the input
    // length.
    QByteArray signature(digest.size() + 16, '\0');
    int written = 0;
    int finalWritten = 0;
    // The chain stops at the first failing call, so no step runs on a context that was not set up.
    const bool ok =
        EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(keys.iv.constData())) == 1
        // The digest is two whole blocks: nothing to pad.
        && EVP_CIPHER_CTX_set_padding(context, 0) == 1
        && EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(signature.data()), &written,
                             reinterpret_cast<const unsigned char *>(digest.constData()),
                             int(digest.size())) == 1
        && EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char *>(signature.data()) + written,
                               &finalWritten) == 1;
    // Freed ahead of the result test, so success and failure both release the context.
    EVP_CIPHER_CTX_free(context);
    if (!ok || written + finalWritten != 32)
        return {};
    signature.resize(32);
    return signature;
}

QByteArray QuillotarDevice::signedMessageBytes(const QByteArray &payload, QuillotarType kind)
{
    const QByteArray signature = signData(payload, kind);
    if (signature.isEmpty())
        return {};
    // The payload stays readable and the 32 signature bytes follow it: an 18-byte belt packet
    // becomes 50 bytes.
    return payload + signature;
}

QuillotarDevice::Calibration QuillotarDevice::parseCalibration(const QByteArray &value, int channelCount)
{
    Calibration calibration;
    // The record has two layouts, for 16 and for 21 channels. A one-channel device uses the first,
    // a 19-name cap the second, since its references are calibrated as well.
    const int channels = channelCount < 19 ? 16 : 21;
    // The 3-byte readings follow 8 leading bytes and one 2-byte offset per channel: 8 + 2 x 16 =
    // 40 and 8 + 2 x 21 = 50. The record thus needs 88 or 113 bytes.
    const int readings = channels == 16 ? 40 : 50;
    calibration.neededBytes = readings + 3 * channels;
    // Zeros in place of the missing bytes would make gains of the reference
    // over nothing.
    if (value.size() < calibration.neededBytes)
        return calibration;
    QByteArray record = value.left(256);
    record.append(QByteArray(256 - record.size(), '\0'));
    const auto *bytes = reinterpret_cast<const uchar *>(record.constData());
    float reference = 0;
    const quint32 bits = qFromLittleEndian<quint32>(bytes + 4);
    // Copying the bits is the defined way to read them as a float; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&reference, &bits, sizeof reference);
    calibration.reference = double(reference);
    for (int j = 0; j < channels; ++j) {
        // Offsets are stored low byte first and in units of four counts, so a stored 25 means 100.
        // The readings next to them are high byte first.
        const double zero = 4.0 * qFromLittleEndian<qint16>(bytes + 8 + 2 * j);
        const double reading = read3BytesToInt(record, readings + 3 * j);
        calibration.offsets.append(zero);
        // The gain is the reference over the reading's distance from its offset: a channel that
        // reads half as far gets twice the gain.
        const double gain = calibration.reference / 1.7881394498431353e-8 / (reading - zero);
        // A reading equal to the offset divides by zero, and a bad reference can give NaN or 0.
        // Such a channel gets gain 1 and is reported in rejected, but keeps its offset, so both
        // lists stay one entry per channel.
        if (reading == zero || !std::isfinite(gain) || gain == 0.0) {
            calibration.gains.append(1.0);
            calibration.rejected.append(j);
        } else {
            calibration.gains.append(gain);
        }
    }
    return calibration;
}

QList<double> QuillotarDevice::parseImpedance(const QByteArray &value, int transmittedChannels,
                                              int channelCount)
{
    // The length must match exactly, 4 bytes per transmitted channel, or 64 for 16 channels.
    // Anything else gives an empty list, which the caller does not pass on.
    if (transmittedChannels <= 0 || value.size() != qsizetype(transmittedChannels) * 4)
        return {};
    QList<double> impedances;
    const auto *bytes = reinterpret_cast<const uchar *>(value.constData());
    for (int j = 0; j < transmittedChannels; ++j) {
        const quint32 raw = qFromLittleEndian<quint32>(bytes + 4 * j);
        // Caps deliver values used as they are; the smaller devices need the linear conversion
        // below.
        if (channelCount >= 19)
            impedances.append(double(raw));
        else if (raw >= 4294967000u)
            impedances.append(-1.0);
        else
            impedances.append(raw * 0.020457980851329924 - 23703.325309687512);
    }
    return impedances;
}

// ---- GATT

void QuillotarDevice::parseDiscoveredService(const QBluetoothUuid &service)
{
    if (!transport)
        return;
    // This runs once per discovered service, and a repeated connect would call a handler several
    // times for one signal; the unique flag prevents that. Queued delivery lets the handlers run
    // from the event loop and not inside the transport's own call.
    const auto queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    // Pointing at the member lets the code below store the handle and tell the services apart by
    // address. Other services end here.
    BleHandle *handle = service == dataServiceUuid()      ? &dataService
                        : service == controlServiceUuid() ? &controlService
                        : service == deviceInformationServiceUuid() ? &infoService
                                                                    : nullptr;
    if (!handle)
        return;
    *handle = transport->openService(service);
    if (!handle->isValid())
        return;
    connections << connect(transport, &BleTransport::serviceDetailsDiscovered, this,
                           &QuillotarDevice::onServiceDetails, queued);
    if (handle == &infoService) {
        connections << connect(transport, &BleTransport::characteristicRead, this,
                               &QuillotarDevice::onInfoRead, queued);
    } else {
        // Reads from the data and control services share one handler: impedances come from the
        // first, the calibration from the second.
        connections << connect(transport, &BleTransport::characteristicRead, this,
                               &QuillotarDevice::parseControlCharacteristic, queued);
    }
    if (handle == &dataService) {
        connections << connect(transport, &BleTransport::characteristicChanged, this,
                               &QuillotarDevice::onDataCharacteristicChanged, queued);
    }
    // Comes last, when the handlers for its results are connected.
    transport->discoverDetails(*handle);
}

void QuillotarDevice::onServiceDetails(const BleHandle &service)
{
    if (!transport)
        return;
    // One signal reports the details of all services, so the identifier decides. The handle test
    // skips a service that this object has not opened.
    if (dataService.isValid() && service.service == dataServiceUuid())
        onDataServiceDiscovered();
    else if (controlService.isValid() && service.service == controlServiceUuid())
        onControlServiceDiscovered();
    else if (infoService.isValid() && service.service == deviceInformationServiceUuid())
        onInfoServiceDiscovered();
}

void QuillotarDevice::onDataServiceDiscovered()
{
    // ECG sensors send their samples on a characteristic of their own; belts and EMG sensors share
    // the other one.
    dataCharacteristic = transport->characteristic(
        dataService, kind == TypeEcg ? ecgSampleCharacteristicUuid() : sampleCharacteristicUuid());
    if (dataCharacteristic.isValid()) {
        dataNotificationDescriptor = transport->descriptor(dataCharacteristic, clientConfigurationUuid());
        if (kind == TypeBelt)
            impedanceCharacteristic = transport->characteristic(dataService, impedanceCharacteristicUuid());
        // The services answer in no fixed order, so each completed stage tries the pending start.
        // The attempt does nothing until allServicesValid() agrees.
        if (kind != TypeBelt || impedanceCharacteristic.isValid())
            tryPendingStart();
    }
    if (kind == TypeEmg) {
        // EMG sensors send the envelope and motion here, and allServicesValid() waits for it;
        // hence the second attempt.
        emgAuxCharacteristic = transport->characteristic(dataService, emgAuxCharacteristicUuid());
        emgAuxNotificationDescriptor = transport->descriptor(emgAuxCharacteristic, clientConfigurationUuid());
        if (emgAuxCharacteristic.isValid())
            tryPendingStart();
    } else if (kind == TypeEcg) {
        ecgMotionCharacteristic = transport->characteristic(dataService, ecgMotionCharacteristicUuid());
        ecgMotionNotificationDescriptor =
            transport->descriptor(ecgMotionCharacteristic, clientConfigurationUuid());
        if (ecgMotionCharacteristic.isValid())
            tryPendingStart();
    }
}

void QuillotarDevice::onControlServiceDiscovered()
{
    commandCharacteristic = transport->characteristic(controlService, commandCharacteristicUuid());
    if (!commandCharacteristic.isValid())
        return;
    if (kind == TypeBelt) {
        // start() reads the calibration of a belt, so a control service without it does not count
        // as ready.
        calibrationCharacteristic = transport->characteristic(controlService, calibrationCharacteristicUuid());
        if (!calibrationCharacteristic.isValid())
            return;
    }
    tryPendingStart();
}

void QuillotarDevice::onInfoServiceDiscovered()
{
    modelCharacteristic = transport->characteristic(infoService, modelNumberUuid());
    // The answers arrive later in onInfoRead(); either value may be missing without affecting the
    // other.
    if (modelCharacteristic.isValid())
        transport->read(modelCharacteristic);
    revisionCharacteristic = transport->characteristic(infoService, firmwareRevisionUuid());
    if (revisionCharacteristic.isValid())
        transport->read(revisionCharacteristic);
}

void QuillotarDevice::onInfoRead(const BleHandle &characteristic, const QByteArray &value)
{
    if (!transport || characteristic.service != deviceInformationServiceUuid())
        return;
    if (characteristic.names(modelNumberUuid())) {
        modelNumber = QString::fromUtf8(value);
        // This model is known only once the device has answered, and its layout overrides the one
        // chosen at construction. Names, reference positions and both counts change together,
        // since ParseData() would otherwise subtract the wrong channel; listeners are told
        // afterwards.
        if (modelNumber == QLatin1String("1904")) {
            if (deviceChannelNames != TW_ChanNames21MiniOpt)
                deviceChannelNames = TW_ChanNames21MiniOpt;
            refIndexA1 = int(TW_ChanNames21Mini.indexOf(QStringLiteral("A1")));
            refIndexA2 = int(TW_ChanNames21Mini.indexOf(QStringLiteral("A2")));
            deviceChannelCount = int(deviceChannelNames.size());
            transmittedChannelCount = deviceChannelCount + 2;
            emit channelsChanged();
        }
        emit deviceInfoChanged();
    } else if (characteristic.names(firmwareRevisionUuid())) {
        firmwareRevision = QString::fromUtf8(value);
        emit deviceInfoChanged();
    } else {
        qDebug() << "UNPARSED TW" << characteristic.characteristic;
    }
}

void QuillotarDevice::tryPendingStart()
{
    // start() sets the flag when it comes too early and clears it once the commands are out, so a
    // service reported later does not start the device twice.
    if (startPending && allServicesValid())
        start(int(deviceSamplingRate));
}

bool QuillotarDevice::allServicesValid() const
{
    if (!dataService.isValid() || !controlService.isValid() || !commandCharacteristic.isValid()
        || !dataCharacteristic.isValid())
        return false;
    // The last requirement depends on the kind: what start() reads or enables after the settings
    // must exist.
    if (kind == TypeBelt)
        return calibrationCharacteristic.isValid();
    return kind == TypeEmg ? emgAuxCharacteristic.isValid() : ecgMotionCharacteristic.isValid();
}

void QuillotarDevice::writeSettings(const QByteArray &packet)
{
    // Without a ready control service the packet is dropped without notice, so callers that care
    // must check allServicesValid() first. The packet goes out as given; signing is up to the
    // caller.
    if (transport && controlService.isValid() && commandCharacteristic.isValid())
        transport->write(commandCharacteristic, packet, BleTransport::WriteMode::WithResponse);
}

bool QuillotarDevice::writeSigned(const QByteArray &payload)
{
    const QByteArray message = signedMessageBytes(payload, kind);
    // False means that no signature could be made. True says that the message was passed to
    // writeSettings(), not that the device has received it.
    if (message.isEmpty()) {
        beltConsole(colored(QStringLiteral("No signing key for ") + deviceName
                            + QStringLiteral(": the command was not sent (set KAVROLINTH_BELT_KEY, "
                                             "KAVROLINTH_SENSOR_KEY and KAVROLINTH_SIGNING_IV)"),
                        QStringLiteral("red")));
        return false;
    }
    writeSettings(message);
    return true;
}

bool QuillotarDevice::sendSettings(bool impedance)
{
    if (kind == TypeBelt) {
        // Up to 18 channels use the 16-channel record and a cap the wider one, the same limit as
        // in parseCalibration().
        if (deviceChannelCount < 19)
            return writeSigned(beltSettingsPacket(impedance, deviceChannelCount == 1));
        const QByteArray packet = capSettingsPacket(impedance);
        const QByteArray message = signedMessageBytes(packet, kind);
        qDebug() << "Settings21" << packet.toHex('-') << message.toHex(' ');
        return writeSigned(packet);
    }
    if (kind == TypeEcg) {
        // The lead-off packet and the scale below depend on the device having been sent these
        // settings, so a missing key ends here.
        if (!writeSigned(ecgSettingsPacket(deviceVariant)))
            return false;
        // The factor is 2 to the power of the range code just sent: code 2 gives 4. The motion
        // parsers multiply by it, so it has to change along with the settings.
        accScale = std::pow(2.0, int(EcgVira_AccelerometerRange));
        // Goes out without a signature, unlike the settings before it.
        writeSettings(ecgLeadOffPacket());
        qDebug() << "ECG lead off Settings written" << ecgLeadOffPacket().toHex();
        return true;
    }
    if (!writeSigned(emgSettingsPacket(deviceVariant, gyroGeneration)))
        return false;
    accScale = std::pow(2.0, int(EmgVira_AccelerometerRange));
    if (gyroGeneration)
        gyroScale = 1.0;
    return true;
}

bool QuillotarDevice::start(int samplingRate)
{
    static const int rates[] = {100, 125, 250, 500, 1000, 2000};
    // A rate that is not listed falls back to 250 for the sensors.
    const bool known = std::find(std::begin(rates), std::end(rates), samplingRate) != std::end(rates);
    // The belt streams at the class-wide rate its settings packet carries.
    deviceSamplingRate = kind == TypeBelt ? float(DefaultTW2Frequency) : float(known ? samplingRate : 250);
    // A poll still running from an impedance measurement would go on reading during the recording.
    if (impedanceTimer)
        impedanceTimer->stop();
    streaming = true;
    startReadBattery();
    if (!transport || !allServicesValid()) {
        // Not a failure: the start is remembered and repeated by tryPendingStart() as the services
        // appear. The false result just says that nothing streams yet.
        startPending = true;
        return false;
    }
    // 01 00 in this descriptor is the standard value that turns notifications on.
    transport->writeDescriptor(dataNotificationDescriptor, QByteArray::fromHex("0100"));
    if (!sendSettings(false)) {
        // Both flags are cleared, so a service discovered later does not repeat a start that
        // cannot succeed.
        streaming = false;
        startPending = false;
        // Without this the device would wait for data that never comes.
        emit startFailed(QStringLiteral("the signing keys of the device family are missing "
                                        "(KAVROLINTH_BELT_KEY, KAVROLINTH_SENSOR_KEY, KAVROLINTH_SIGNING_IV)"));
        return false;
    }
    if (kind == TypeBelt)
        transport->read(calibrationCharacteristic);
    else if (kind == TypeEcg)
        transport->writeDescriptor(ecgMotionNotificationDescriptor, QByteArray::fromHex("0100"));
    else
        transport->writeDescriptor(emgAuxNotificationDescriptor, QByteArray::fromHex("0100"));
    startPending = false;
    watchConnection();
    return true;
}

void QuillotarDevice::innerStop()
{
    if (impedanceTimer)
        impedanceTimer->stop();
    streaming = false;
    if (transport && controlService.isValid() && commandCharacteristic.isValid()) {
        if (writeSigned(stopPacket())) {
            // Gives the stop command time to go out before the notifications are turned off. If
            // the wait reports false, the function leaves without touching another member.
            if (!waitEvents(200, 200))
                return;
        }
    }
    if (transport && dataService.isValid()) {
        if (dataNotificationDescriptor.isValid())
            transport->writeDescriptor(dataNotificationDescriptor, QByteArray::fromHex("0000"));
        if (emgAuxNotificationDescriptor.isValid())
            transport->writeDescriptor(emgAuxNotificationDescriptor, QByteArray::fromHex("0000"));
    }
}

void QuillotarDevice::measureImpedance(bool on)
{
    if (!on) {
        if (impedanceTimer)
            impedanceTimer->stop();
        // Sends the streaming settings again, which also replaces the impedance switch in the
        // device, and stops the timer.
        start(int(deviceSamplingRate));
        return;
    }
    if (streaming) {
        // innerStop() waits while events are handled, and the device may be deleted meanwhile. The
        // guarded pointer then becomes null and no member may be used.
        QPointer<QuillotarDevice> self(this);
        innerStop();
        if (!self)
            return;
        // No samples flow while impedances are measured.
        stopTimer();
    }
    if (!impedanceTimer) {
        // Made on first use and kept for later measurements, so the connection is set up once; as
        // a child it goes with the device.
        impedanceTimer = new QTimer(this);
        impedanceTimer->setInterval(1000);
        connections << connect(impedanceTimer, &QTimer::timeout, this, &QuillotarDevice::pollImpedance);
    }
    // Sent before the timer starts, so the first poll, a second later, finds the device already
    // told to measure.
    sendSettings(true);
    impedanceTimer->start();
}

void QuillotarDevice::pollImpedance()
{
    // Just asks for the value; the answer goes through parseControlCharacteristic() and out as
    // impedanceFetched.
    if (transport && dataService.isValid() && impedanceCharacteristic.isValid())
        transport->read(impedanceCharacteristic);
}

void QuillotarDevice::parseControlCharacteristic(const BleHandle &characteristic, const QByteArray &value)
{
    if (!transport)
        return;
    if (characteristic.service == controlServiceUuid()
        && characteristic.names(calibrationCharacteristicUuid())) {
        const Calibration calibration = parseCalibration(value, deviceChannelCount);
        // An empty list means that the record was too short. The earlier gains stay, since
        // replacing a part of them would mix two calibrations.
        if (calibration.gains.isEmpty()) {
            beltConsole(QStringLiteral("Calibration record of %1 refused: %2 bytes, where its channels need %3; "
                                       "the gains stay as they were")
                            .arg(deviceName)
                            .arg(value.size())
                            .arg(calibration.neededBytes));
            return;
        }
        calibrationReference = calibration.reference;
        for (int j = 0; j < calibration.gains.size(); ++j) {
            // Written by index, so both lists must already have room for the 16 or 21 channels of
            // the record.
            gains[j] = calibration.gains[j];
            offsets[j] = calibration.offsets[j];
        }
        // The console counts channels from 1, the list from 0.
        for (int j : calibration.rejected)
            beltConsole(QStringLiteral("Calibration of channel %1 of %2 unusable: gain 1 kept")
                        .arg(j + 1)
                        .arg(deviceName));
    } else if (characteristic.service == dataServiceUuid()
               && characteristic.names(impedanceCharacteristicUuid())) {
        // The transmitted count checks the length and the named count selects the conversion; for
        // a cap these are 21 and 19.
        const QList<double> impedances = parseImpedance(value, transmittedChannelCount, deviceChannelCount);
        if (!impedances.isEmpty())
            emit impedanceFetched(impedances);
    }
}

// ---- Samples

QList<QList<float>> QuillotarDevice::receiveData(const QByteArray &packet)
{
    if (kind == TypeEmg)
        return ParseEMGData(packet);
    if (kind == TypeEcg)
        return ParseECGData(packet);
    // Only belts use the calibration and the reference positions; the sensor parsers apply fixed
    // resolutions.
    return ParseData(packet, transmittedChannelCount, refIndexA1, refIndexA2, gains, offsets);
}

void QuillotarDevice::deliver(const QList<QList<float>> &block, bool motion)
{
    // Parsers report a bad packet either as no channels or as empty ones, and both count as
    // rejected.
    if (block.isEmpty() || block.first().isEmpty()) {
        ++rejectedPackets;
        return;
    }
    if (motion)
        emitAccelerometerSample(block);
    else
        emitSample(block);
}

void QuillotarDevice::onDataCharacteristicChanged(const BleHandle &characteristic, const QByteArray &value)
{
    // Notifications still queued when the device closed belong to a spent link.
    if (!transport || characteristic.service != dataServiceUuid())
        return;
    if (characteristic.names(sampleCharacteristicUuid()) || characteristic.names(ecgSampleCharacteristicUuid())) {
        deliver(receiveData(value), false);
    } else if (characteristic.names(emgAuxCharacteristicUuid())) {
        // Also covers \"eEMGXYZg\". One packet holds envelope and motion here, and these leave
        // through different signals, so deliver() cannot be used.
        if (deviceVariant.startsWith(QLatin1String("eEMGXYZ"))) {
            const auto [envelope, motion] =
                ParseEEMG_XYZData_Separate(value, nullptr, gyroGeneration, accScale, gyroScale);
            // Checked before anything is emitted, so a refused packet yields neither signal. It
            // counts once.
            if (envelope.isEmpty() || envelope.first().isEmpty()) {
                ++rejectedPackets;
                return;
            }
            emitSample(envelope);
            if (!motion.isEmpty())
                emitAccelerometerSample(motion);
        } else if (deviceVariant == QLatin1String("eEMG")) {
            deliver(ParseEEMGData(value), false);
        } else {
            // The remaining variants send motion alone on this characteristic. Their flags begin
            // at bit 1, so six streams occupy bits 1 to 6.
            deliver(ParseXYZData(value, nullptr, gyroGeneration, 1, accScale, gyroScale), true);
        }
    } else if (characteristic.names(ecgMotionCharacteristicUuid())) {
        // ECG sensors have three accelerometer axes with flags from bit 0 and no gyroscope.
        deliver(ParseXYZData(value, nullptr, false, 0, accScale, gyroScale), true);
    }
}

// ---- Commands

void QuillotarDevice::customCommand(QString command)
{
    // The LED commands are for the sensors; belts ignore them.
    if (kind == TypeBelt)
        return;
    if (command == QLatin1String("blink")) {
        // Built on first use and kept as a member, because the timers below read the packets long
        // after this call has returned.
        if (blinkPackets.isEmpty())
            blinkPackets = {ledBytes(0, 0xFF, 0), ledBytes(0, 0, 0), ledBytes(0, 0, 0xFF)};
        writeSettings(blinkPackets[0]);
        // The first packet goes out at once. The second follows at 500, 1500 up to 4500 ms, the
        // first again at 1000 up to 5000 ms, and the third ends the sequence at 5500 ms. With this
        // object as context, pending timers are dropped when the device is destroyed.
        for (int i = 0; i < 5; ++i) {
            QTimer::singleShot(500 + 1000 * i, this, [this] { writeSettings(blinkPackets[1]); });
            QTimer::singleShot(1000 + 1000 * i, this, [this] { writeSettings(blinkPackets[0]); });
        }
        QTimer::singleShot(5500, this, [this] { writeSettings(blinkPackets[2]); });
        return;
    }
    if (!command.startsWith(QLatin1String("led=")))
        return;
    const QStringList parts = command.mid(4).split(QLatin1Char(','));
    uchar values[3] = {0, 0, 0};
    // \"led=255,0,10\" sends 255, 0 and 10. Fewer than three parts send three zeros, a part that
    // is no number counts as 0, and the cast keeps the low byte, so 256 also becomes 0.
    if (parts.size() >= 3) {
        for (int i = 0; i < 3; ++i)
            values[i] = uchar(parts[i].toUInt());
    }
    writeSettings(ledBytes(values[0], values[1], values[2]));
}
