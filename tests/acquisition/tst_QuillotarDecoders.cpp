/*
 * Packs known counts into belt, single-channel, envelope and motion packets with
 * BeltPacketEncoder, decodes them with the static parsers of QuillotarDevice and compares the
 * result with the same counts scaled by the device's resolutions. The helpers prepare belt counts
 * and the code that says how each step is stored. Choosing a code may change a count, so the codes
 * must be chosen before the packet is built and the expected values are taken. Packets of the
 * wrong length go through the same parsers, which are expected to keep the channel list but return
 * no samples.
 */
#include <QtTest>

#include "BeltPacketEncoder.h"
#include "QuillotarDevice.h"

using Block = QList<QList<float>>;
using Counts = QList<QList<qint32>>;

namespace {

// Distinct counts with steps of every size, some of them negative.
Counts testCounts(int channels, int samples)
{
    // Each channel cycles through a tiny step, a medium one and -70000, shifted by its index so
    // that neighbouring channels take steps of different kinds in the same sample. Channel 0 gives
    // 1000, 998, 3998, -66002.
    Counts counts(channels);
    for (int j = 0; j < channels; ++j) {
        qint32 value = (j % 2 ? -1 : 1) * (1000 + 37 * j);
        for (int s = 0; s < samples; ++s) {
            counts[j].append(value);
            const int kind = (j + s) % 3;
            value += kind == 0 ? (j % 5) - 2 : kind == 1 ? 3000 - 211 * j : -70000;
        }
    }
    return counts;
}

// Codes mixing all four; a skipped value (code 3) decodes as 0, so the counts
// are set to 0 there and later steps build on it.
QList<QList<int>> mixedCodes(Counts &counts)
{
    const int samples = int(counts.at(0).size());
    // Sample 0 is sent as full 3-byte values with no step before it, so its row stays 0 and the
    // loop starts at 1.
    QList<QList<int>> codes(samples, QList<int>(counts.size(), 0));
    for (int s = 1; s < samples; ++s) {
        for (int j = 0; j < counts.size(); ++j) {
            // Samples are the outer loop, so a count zeroed at s - 1 is already 0 when the step to
            // s is measured from it.
            codes[s][j] = BeltPacketEncoder::mixedCode(counts[j][s] - counts[j][s - 1], j, s);
            if (codes[s][j] == 3)
                counts[j][s] = 0;
            else if (codes[s][j] != 2 && counts[j][s - 1] == 0)
                codes[s][j] = 2; // the step from 0 may not fit its field
        }
    }
    return codes;
}

float microvolts(qint32 count)
{
    return float(count * QuillotarDevice::BeltResolution);
}

} // namespace

class tst_QuillotarDecoders : public QObject
{
    Q_OBJECT

private slots:
    void read3BytesToInt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        // Three bytes form a big-endian two's complement number: 0003e8 is 3 x 256 + 232 = 1000,
        // and fffc18 is 2^24 - 1000, read as -1000.
        QTest::newRow("positive") << QByteArray::fromHex("0003e8") << 0 << 1000;
        QTest::newRow("negative") << QByteArray::fromHex("fffc18") << 0 << -1000;
        QTest::newRow("largest") << QByteArray::fromHex("7fffff") << 0 << 8388607;
        QTest::newRow("smallest") << QByteArray::fromHex("800000") << 0 << -8388608;
        QTest::newRow("at an offset") << QByteArray::fromHex("aa000102") << 1 << 258;
        // Fewer than three bytes from the offset on, or an offset below 0, must yield 0.
        QTest::newRow("last byte missing") << QByteArray::fromHex("0001") << 0 << 0;
        QTest::newRow("negative offset") << QByteArray::fromHex("000102") << -1 << 0;
    }
    void read3BytesToInt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, offset);
        QFETCH(int, value);
        QCOMPARE(QuillotarDevice::read3BytesToInt(bytes, offset), value);
    }

    // Every code in every position, for the 32-bit and the 64-bit code word.
    void beltRoundTrip_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("16 channels") << 16;
        QTest::newRow("21 channels") << 21;
        QTest::newRow("3 channels") << 3;
    }
    void beltRoundTrip()
    {
        QFETCH(int, channels);
        // Codes take two bits a channel: 16 channels fill 32 bits, while 21 need 42 and so the
        // 64-bit word. Packets of more than 16 channels carry three samples, the others four.
        const int samples = channels > 16 ? 3 : 4;
        Counts counts = testCounts(channels, samples);
        const QList<QList<int>> codes = mixedCodes(counts);
        // Built after mixedCodes() has zeroed the skipped counts, so packet and expectation share
        // the same values.
        const QByteArray packet = BeltPacketEncoder::beltPacket(counts, codes);

        // -1 stands for no reference channel, and the empty lists for no gains and no offsets.
        const Block block = QuillotarDevice::ParseData(packet, channels, -1, -1, {}, {});
        QCOMPARE(block.size(), channels);
        for (int j = 0; j < channels; ++j) {
            QCOMPARE(block[j].size(), samples);
            for (int s = 0; s < samples; ++s) {
                QCOMPARE(block[j][s], microvolts(counts[j][s]));
            }
        }
    }

    void beltScaleAndCalibration()
    {
        Counts counts(2, QList<qint32>(4, 1000));
        const QByteArray packet = BeltPacketEncoder::beltPacket(counts, QList<QList<int>>(4, {0, 0}));
        // A packet of all-zero codes is 3 bytes a channel, then 4 + 1 a channel.
        QCOMPARE(packet.size(), 6 + 3 * (4 + 2));
        // A pair gives its difference; referenced to one of its own it gives nothing.
        QCOMPARE(QuillotarDevice::ParseData(packet, 2, -1, -1, {}, {}).size(), 1);
        QCOMPARE(QuillotarDevice::ParseData(packet, 2, 0, 0, {}, {}).size(), 0);

        Counts three(3, QList<qint32>(4, 1000));
        const QByteArray p3 = BeltPacketEncoder::beltPacket(three, QList<QList<int>>(4, {0, 0, 0}));
        // Gains multiply and offsets are subtracted in counts: channel 0 gives 1000 x 2, channel 1
        // gives 1000 - 500 = 500. A channel beyond the end of a list gets gain 1 and offset 0, as
        // channel 2 does with both.
        const Block scaled = QuillotarDevice::ParseData(p3, 3, -1, -1, {2.0}, {0.0, 500.0});
        QCOMPARE(scaled[0][0], float(1000 * QuillotarDevice::BeltResolution * 2.0));
        QCOMPARE(scaled[1][0], float(500 * QuillotarDevice::BeltResolution));
        QCOMPARE(scaled[2][3], float(24.2076659560245));
    }

    void beltReferences()
    {
        // The 21-channel cap: referenced to A1 (16), A1 and A2 (17) removed.
        Counts counts = testCounts(21, 3);
        const QList<QList<int>> codes = mixedCodes(counts);
        const QByteArray packet = BeltPacketEncoder::beltPacket(counts, codes);
        const Block plain = QuillotarDevice::ParseData(packet, 21, -1, -1, {}, {});
        const Block referenced = QuillotarDevice::ParseData(packet, 21, 16, 17, {}, {});
        QCOMPARE(referenced.size(), 19);
        for (int out = 0; out < 19; ++out) {
            // Outputs close up over the two removed channels: 16, 17 and 18 come from inputs 18,
            // 19 and 20.
            const int in = out < 16 ? out : out + 2;
            for (int s = 0; s < 3; ++s)
                QCOMPARE(referenced[out][s], plain[in][s] - plain[16][s]);
        }
        // A reference of the Mini layout below the other one.
        QCOMPARE(QuillotarDevice::ParseData(packet, 21, 17, 1, {}, {}).size(), 19);
        // One reference only: that channel goes.
        QCOMPARE(QuillotarDevice::ParseData(packet, 21, 3, -1, {}, {}).size(), 20);

        // The one-channel belt transmits a pair and delivers its difference.
        const Counts pair{{100, 90, 300, -5}, {40, 41, 42, 43}};
        // Channel 0 steps by 210 and -305, too much for a signed byte, hence code 1; channel 1
        // moves by 1 and fits code 0. The differences expected are 60, 49, 258 and -48 counts.
        const QByteArray pairPacket = BeltPacketEncoder::beltPacket(pair, QList<QList<int>>(4, {1, 0}));
        const Block one = QuillotarDevice::ParseData16to1(pairPacket);
        QCOMPARE(one.size(), 1);
        for (int s = 0; s < 4; ++s)
            QCOMPARE(one[0][s], microvolts(pair[0][s]) - microvolts(pair[1][s]));
    }

    // A packet cut short or longer than its layout allows gives no samples.
    void beltRejectsWrongSizes_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("change");
        QTest::newRow("16, one byte short") << 16 << -1;
        // For 16 channels the full packet is 48 + 3 x (4 + 48) = 204 bytes; taking off 156 leaves
        // the 48 of the first sample.
        QTest::newRow("16, only the first sample") << 16 << -(3 * (4 + 16 * 3));
        QTest::newRow("21, one byte short") << 21 << -1;
        QTest::newRow("empty") << 16 << -10000;
    }
    void beltRejectsWrongSizes()
    {
        QFETCH(int, channels);
        QFETCH(int, change);
        const int samples = channels > 16 ? 3 : 4;
        // Every channel a 3-byte value: the packet is as long as it can be.
        Counts counts = testCounts(channels, samples);
        QList<QList<int>> codes(samples, QList<int>(channels, 2));
        QByteArray packet = BeltPacketEncoder::beltPacket(counts, codes);
        const int full = int(packet.size());
        QCOMPARE(QuillotarDevice::ParseData(packet, channels, -1, -1, {}, {}).at(0).size(), samples);
        packet.resize(qMax(0, full + change));
        const Block block = QuillotarDevice::ParseData(packet, channels, -1, -1, {}, {});
        QCOMPARE(block.size(), channels);
        for (const QList<float> &channel : block)
            QVERIFY(channel.isEmpty());

        // Codes of 3 give the longest packet; a byte more is too long.
        codes = QList<QList<int>>(samples, QList<int>(channels, 3));
        packet = BeltPacketEncoder::beltPacket(counts, codes);
        QCOMPARE(QuillotarDevice::ParseData(packet, channels, -1, -1, {}, {}).at(0).size(), samples);
        packet.append('\0');
        QVERIFY(QuillotarDevice::ParseData(packet, channels, -1, -1, {}, {}).at(0).isEmpty());
    }

    void singleChannel()
    {
        QList<qint16> values;
        for (int i = 0; i < 32; ++i)
            values.append(qint16(i * 7 - 100));
        values[3] = 32767; // reads as 0
        values[4] = 1;     // a step from that 0
        values[10] = -20000;
        values[11] = -19990;
        // Bits mark the samples sent whole; the others are steps. Sample 10 jumps to -20000 and
        // sample 12 returns from -19990 to -16, both large changes, while sample 11 is a step of
        // only 10.
        const quint32 absolute = 1u << 0 | 1u << 3 | 1u << 10 | 1u << 12 | 1u << 20;
        // 513 is 0x0201: its two bytes differ, so a counter read in the wrong byte order would
        // give 258.
        const QByteArray packet = BeltPacketEncoder::singleChannelPacket(513, values, absolute);
        ushort counter = 0;
        const Block block = QuillotarDevice::ParseECGData(packet, &counter);
        QCOMPARE(counter, ushort(513));
        QCOMPARE(block.size(), 1);
        QCOMPARE(block[0].size(), 32);
        for (int i = 0; i < 32; ++i) {
            const int expected = i == 3 ? 0 : values[i];
            QCOMPARE(block[0][i], float(expected * QuillotarDevice::EcgResolution));
        }
        QCOMPARE(QuillotarDevice::ParseEMGData(packet)[0][4], float(QuillotarDevice::EMGResolution));
    }

    void sensorPacketsOfWrongSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("30 bytes") << 30;
        QTest::newRow("31 bytes, steps run out") << 31;
        // The longest packet has a 2-byte counter, 4 bytes of flags and 32 two-byte values: 2 + 4
        // + 64 = 70.
        QTest::newRow("too long") << 71;
    }
    void sensorPacketsOfWrongSize()
    {
        QFETCH(int, size);
        QByteArray packet(size, '\0');
        // Eight whole values occupy 16 bytes after the 6-byte header, so 31 bytes leave only 9 for
        // the remaining 24 samples.
        packet[2] = char(0xFF); // the first 8 samples absolute
        const Block block = QuillotarDevice::ParseEMGData(packet);
        QCOMPARE(block.size(), 1);
        QVERIFY(block[0].isEmpty());
        QVERIFY(QuillotarDevice::ParseEEMGData(packet.left(size > 30 ? 10 : 0)).at(0).isEmpty());
    }

    void envelope()
    {
        // Clamping applies to the output only: the last value is a step of 5 from -5 to 0.
        // Stepping from the clamped 0 would give 5.
        const QList<qint16> values{10, 12, -40, 300, 301, 299, -5, 0};
        const QList<bool> absolute{true, false, false, true, false, false, true, false};
        const Block block = QuillotarDevice::ParseEEMGData(
            BeltPacketEncoder::envelopePacket(1, values, absolute));
        QCOMPARE(block.size(), 1);
        QCOMPARE(block[0].size(), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(block[0][i], values[i] < 0 ? 0.0f : float(values[i] * QuillotarDevice::EMGResolution));
    }

    void motion_data()
    {
        QTest::addColumn<bool>("withEnvelope");
        QTest::addColumn<bool>("withGyro");
        QTest::newRow("accelerometer") << false << false;
        QTest::newRow("accelerometer and gyroscope") << false << true;
        QTest::newRow("envelope and accelerometer") << true << false;
        QTest::newRow("envelope, accelerometer and gyroscope") << true << true;
    }
    void motion()
    {
        QFETCH(bool, withEnvelope);
        QFETCH(bool, withGyro);
        const int streams = (withEnvelope ? 1 : 0) + (withGyro ? 6 : 3);
        // Flag bit 0 belongs to the envelope. Without one, the first axis still uses bit 1, so the
        // offset is 1.
        const int bitOffset = withEnvelope ? 0 : 1;
        QList<QList<qint16>> values(streams);
        for (int k = 0; k < streams; ++k) {
            for (int i = 0; i < 8; ++i)
                values[k].append(qint16((k + 1) * 100 * (i % 2 ? -1 : 1) + i));
        }
        values[streams - 1][7] = 0; // a dropped last value
        QList<uchar> flags(8, 0);
        // Sample 0 has nothing to step from, so every stream is whole there. After it 0xAA and
        // 0x55 alternate, so each stream switches between whole value and step.
        for (int i = 0; i < 8; ++i)
            flags[i] = i == 0 ? 0xFF : uchar(0x55 << (i % 2)); // every other stream absolute
        // Steps must fit a byte where the flag asks for one.
        for (int i = 1; i < 8; ++i) {
            for (int k = 0; k < streams; ++k) {
                // Steps of i - k lie between -5 and 7. Going forward in time matters, since each
                // step builds on the previous value as already rewritten.
                if (!((flags[i] >> (bitOffset + k)) & 1u))
                    values[k][i] = qint16(values[k][i - 1] + (i - k));
            }
        }
        // The loop may have turned the last value into a step, so it is set to 0 again and its
        // flag bit raised to send it whole.
        values[streams - 1][7] = 0;
        flags[7] |= uchar(1u << (bitOffset + streams - 1));
        const QByteArray packet = BeltPacketEncoder::motionPacket(7, values, flags, bitOffset);

        const double acc = 4.0 * QuillotarDevice::AccResolution;
        const double gyro = 0.5 * QuillotarDevice::GyroResolution;
        Block block;
        if (withEnvelope) {
            const auto [envelope, motion] =
                QuillotarDevice::ParseEEMG_XYZData_Separate(packet, nullptr, withGyro, 4.0, 0.5);
            QCOMPARE(envelope.size(), 1);
            QCOMPARE(motion.size(), streams - 1);
            block = envelope + motion;
        } else {
            block = QuillotarDevice::ParseXYZData(packet, nullptr, withGyro, bitOffset, 4.0, 0.5);
        }
        QCOMPARE(block.size(), streams);
        for (int k = 0; k < streams; ++k) {
            // Axis index without the envelope: 0 to 2 are accelerometer axes, 3 to 5 gyroscope
            // axes.
            const int motionIndex = withEnvelope ? k - 1 : k;
            for (int i = 0; i < 8; ++i) {
                float expected;
                if (withEnvelope && k == 0)
                    expected = values[k][i] < 0 ? 0.0f
                                                : float(values[k][i] * QuillotarDevice::EMGResolution);
                else
                    expected = float(values[k][i] * (motionIndex < 3 ? acc : gyro));
                // Only the motion-only decoder mends a dropped last value.
                if (!withEnvelope && k == streams - 1 && i == 7)
                    expected = float(values[k][6] * (motionIndex < 3 ? acc : gyro));
                QCOMPARE(block[k][i], expected);
            }
        }
        // Cut short: nothing.
        const Block cut = QuillotarDevice::ParseXYZData(packet.chopped(1), nullptr, withGyro,
                                                        bitOffset, 4.0, 0.5);
        QVERIFY(withEnvelope || cut.at(0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_QuillotarDecoders)
#include "tst_QuillotarDecoders.moc"
