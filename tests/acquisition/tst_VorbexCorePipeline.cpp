// The hub's montage, filter chains and packet pipeline.
#include "ButterworthFilter.h"
#include "CAdaptiveFilter.h"
#include "CFIRFilter.h"
#include "EDFWriter.h"
#include "FakeDevice.h"
#include "FileSizeLimit.h"
#include "GlobalConsole.h"
#include "HubSignalLog.h"
#include "MontageList.h"
#include "SpectrumAnalyzer.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "ZVDWriter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

// QtTest columns and QFETCH go through Qt's metatype system, and montageArithmetic() has a column
// of these channels. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(MontageChannel)

namespace {

using Block = QList<QList<float>>;
using Modes = QMap<int, float>;

// Makes C0, C1 and so on, one name for each device channel.
QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("C%1").arg(i));
    return list;
}

// Registers and starts a FakeDevice of `channels` channels at `rate` Hz,
// with `montage` or, when empty, one channel per device channel.
FakeDevice *startFake(TestVorbexCore &hub, int channels, float rate, QList<MontageChannel> montage = {})
{
    // The current device count is part of the name, so a second fake on the same hub can be told
    // from the first when its info is looked up.
    auto *device = hub.addFakeDevice(QStringLiteral("ZV-X (%1)").arg(hub.getDeviceCount()), names(channels), rate);
    DeviceInfo info = hub.foundInfo(device->name());
    // A single mode leaves the hub no other channel count or rate to choose from.
    info.channelModes = {{channels, rate}};
    // The montage built here passes device channel i through: reference -1 means none, the scales
    // are 1 and the offset is 0.
    if (montage.isEmpty()) {
        for (int i = 0; i < channels; ++i)
            montage.append(MontageChannel(QStringLiteral("M%1").arg(i), i, -1, 0, 0, 0, 1, 1, 0));
    }
    // A refused start is reported as null, which callers check with QVERIFY before they go on.
    if (!hub.startDevice(info, montage))
        return nullptr;
    return device;
}

// Restores the hub-wide filter kind after a test changes it.
struct FirChoice
{
    // The flag is static and read when chains are built, so this object has to be made before the
    // hub starts a device. The destructor sets true, whatever the value was before.
    explicit FirChoice(bool useFir) { VorbexCore::Use_FIR = useFir; }
    ~FirChoice() { VorbexCore::Use_FIR = true; }
};

// Turns a stage into a short text, so that a whole chain can be compared with a list of strings.
// Cancellers include their frequency, because 50 and 60 Hz stages would otherwise look alike. A
// stage of another class gives "?", which matches no row.
QString describe(AbstractFilter *stage)
{
    if (auto *fir = qobject_cast<CFIRFilter *>(stage))
        return fir->type() == 1 ? "FIR-HP" : "FIR-LP";
    if (auto *butterworth = qobject_cast<ButterworthFilter *>(stage))
        return butterworth->buildType() == AbstractFilter::HighPass ? "BW-HP" : "BW-LP";
    if (auto *canceller = dynamic_cast<CAdaptiveFilter *>(stage))
        return QStringLiteral("ADAPT %1").arg(canceller->f0());
    return "?";
}

QStringList describe(const ChannelFilterChain &chain)
{
    QStringList stages;
    for (AbstractFilter *stage : chain.stages())
        stages.append(describe(stage));
    return stages;
}

// Amplitude of the f Hz component of x sampled at fs Hz.
double amplitudeAt(const QList<float> &x, double f, double fs)
{
    // Correlates the samples with a cosine and a sine of the frequency; the length of the two
    // sums, times 2/N, is the amplitude. This is accurate over whole cycles, where an offset and
    // other tones cancel out: 1000 samples at 250 Hz hold 40 cycles of 10 Hz, 200 of 50 Hz and 240
    // of 60 Hz. The list must not be empty.
    double c = 0, s = 0;
    for (qsizetype k = 0; k < x.size(); ++k) {
        const double phase = 2 * std::numbers::pi * f * double(k) / fs;
        c += x[k] * std::cos(phase);
        s += x[k] * std::sin(phase);
    }
    return 2 * std::hypot(c, s) / double(x.size());
}

double mean(const QList<float> &x)
{
    double sum = 0;
    for (float v : x)
        sum += v;
    // An empty list would divide zero by zero, so callers pass at least one sample.
    return sum / double(x.size());
}

// Strings one channel of successive packets together. value() gives an empty list for a channel
// that a packet lacks, so such a packet adds nothing instead of failing an index check.
QList<float> joined(const QList<Block> &packets, int channel)
{
    QList<float> all;
    for (const Block &packet : packets)
        all += packet.value(channel);
    return all;
}

} // namespace

class tst_VorbexCorePipeline : public QObject
{
    Q_OBJECT

private slots:
    void chainComposition_data()
    {
        QTest::addColumn<bool>("useFir");
        QTest::addColumn<QList<float>>("cutoffs"); // hpf, lpf, bsf, bsf2
        QTest::addColumn<QList<int>>("orders");    // hpf, lpf, then their section counts
        QTest::addColumn<QStringList>("stages");

        // Orders of 4 for the Butterworth filters, then two high-pass and one low-pass FIR
        // sections. This is why the default chain lists "FIR-HP" twice and "FIR-LP" once.
        const QList<int> defaults{4, 4, 2, 1};
        QTest::newRow("defaults") << true << QList<float>{2, 40, 50, 0} << defaults
                                  << QStringList{"FIR-HP", "FIR-HP", "FIR-LP", "ADAPT 50"};
        // A second band-stop at the frequency of the first adds no further canceller.
        QTest::newRow("second band-stop equal to the first") << true << QList<float>{2, 40, 50, 50} << defaults
                                                             << QStringList{"FIR-HP", "FIR-HP", "FIR-LP", "ADAPT 50"};
        QTest::newRow("second band-stop at 60") << true << QList<float>{2, 40, 50, 60} << defaults
                                                << QStringList{"FIR-HP", "FIR-HP", "FIR-LP", "ADAPT 50", "ADAPT 60"};
        // The second band-stop does not depend on the first: with the first at 0, the 60 Hz
        // canceller stands alone.
        QTest::newRow("only the second band-stop") << true << QList<float>{2, 40, 0, 60} << defaults
                                                   << QStringList{"FIR-HP", "FIR-HP", "FIR-LP", "ADAPT 60"};
        QTest::newRow("high-pass off") << true << QList<float>{0, 40, 50, 0} << defaults
                                       << QStringList{"FIR-LP", "ADAPT 50"};
        QTest::newRow("low-pass off") << true << QList<float>{2, 0, 50, 0} << defaults
                                      << QStringList{"FIR-HP", "FIR-HP", "ADAPT 50"};
        QTest::newRow("one high-pass section, two low-pass") << true << QList<float>{2, 40, 50, 0}
                                                             << QList<int>{4, 4, 1, 2}
                                                             << QStringList{"FIR-HP", "FIR-LP", "FIR-LP", "ADAPT 50"};
        // The section counts apply to FIR only. With Butterworth each cutoff gives one stage, and
        // the order of 4 lies within it.
        QTest::newRow("Butterworth stages") << false << QList<float>{2, 40, 50, 0} << defaults
                                            << QStringList{"BW-HP", "BW-LP", "ADAPT 50"};
        // A cutoff of 0 leaves its stage out, so four zeros give an empty chain. Later tests use
        // this to get their samples through unchanged.
        QTest::newRow("everything off") << true << QList<float>{0, 0, 0, 0} << defaults << QStringList();
    }

    void chainComposition()
    {
        QFETCH(bool, useFir);
        QFETCH(QList<float>, cutoffs);
        QFETCH(QList<int>, orders);
        QFETCH(QStringList, stages);

        // Set before the hub exists, so that the chains built at the start already use the chosen
        // kind.
        FirChoice fir(useFir);
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        // Passing false stores the orders without a rebuild each time; the setFilters() call below
        // then builds the chains with all of them.
        hub.setHPFOrder(orders[0], false);
        hub.setLPFOrder(orders[1], false);
        hub.setHPFOrderFIR(orders[2], false);
        hub.setLPFOrderFIR(orders[3], false);
        // The table lists the high-pass first, but setFilters() takes the low-pass first, hence
        // indexes 1, 0, 2, 3.
        hub.setFilters(cutoffs[1], cutoffs[0], cutoffs[2], cutoffs[3]);

        QCOMPARE(hub.filterChains.size(), size_t(2));
        for (const ChannelFilterChain &chain : hub.filterChains)
            QCOMPARE(describe(chain), stages);
        // The montage reports the orders of the filter kind in use. For the row with one high-pass
        // and two low-pass sections these are 1 and 2, for the Butterworth row 4 and 4.
        const MontageChannel channel = hub.montageChannel(1);
        QCOMPARE(channel.hpOrder, useFir ? orders[2] : orders[0]);
        QCOMPARE(channel.lpOrder, useFir ? orders[3] : orders[1]);
    }

    void chainResponse_data()
    {
        QTest::addColumn<float>("bsf");
        QTest::addColumn<float>("bsf2");
        QTest::addColumn<float>("interference");
        QTest::addColumn<bool>("removed");

        QTest::newRow("50 Hz canceller") << 50.0f << 0.0f << 50.0f << true;
        QTest::newRow("second canceller at 60 Hz") << 50.0f << 60.0f << 60.0f << true;
        // The counter-check: without a canceller at 60 Hz the interference must still be there,
        // which shows that no other stage removes it.
        QTest::newRow("no canceller at 60 Hz") << 50.0f << 0.0f << 60.0f << false;
    }

    // The chains as a signal sees them: a large DC offset is gone, a 10 Hz
    // rhythm passes, and mains interference is cancelled where a band-stop
    // is set (the low-pass is off, so only the cancellers can remove it).
    void chainResponse()
    {
        QFETCH(float, bsf);
        QFETCH(float, bsf2);
        QFETCH(float, interference);
        QFETCH(bool, removed);

        constexpr float fs = 250;
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 1, fs));
        // Low-pass 0 is off and the high-pass is at 2 Hz, so the offset goes and the 10 Hz rhythm
        // stays.
        hub.setFilters(0, 2, bsf, bsf2);

        QList<float> tail;
        constexpr int packet = 25;
        constexpr int seconds = 8;
        for (int start = 0; start < int(fs) * seconds; start += packet) {
            QList<float> x(packet);
            for (int k = 0; k < packet; ++k) {
                // Time runs on across packets, so the input is one unbroken signal. Filters that
                // lost their state between packets would distort it at each boundary.
                const double t = double(start + k) / fs;
                // An offset of 500 with two tones of amplitude 100. The phase of 0.3 keeps the
                // interference from starting at a zero crossing.
                x[k] = float(500 + 100 * std::sin(2 * std::numbers::pi * 10 * t)
                             + 100 * std::sin(2 * std::numbers::pi * interference * t + 0.3));
            }
            const VorbexDataResult result = hub.addDataChannelWise({x});
            QCOMPARE(result.data.size(), 1);
            // Only the last 4 of the 8 seconds are judged, from sample 1000 on, which gives the
            // high-pass and the adaptive cancellers time to settle. The tail is 40 packets of 25,
            // or 1000 samples.
            if (start >= int(fs) * (seconds - 4))
                tail += result.data[0];
        }
        // The offset of 500 must shrink to less than 5, a hundredth of what went in.
        QVERIFY2(std::abs(mean(tail)) < 5, qPrintable(QString::number(mean(tail))));
        const double rhythm = amplitudeAt(tail, 10, fs);
        QVERIFY2(rhythm > 85 && rhythm < 115, qPrintable(QString::number(rhythm)));
        // The interference went in at 100: a canceller must leave less than 10 of it, and without
        // one more than 80 must remain.
        const double mains = amplitudeAt(tail, interference, fs);
        if (removed)
            QVERIFY2(mains < 10, qPrintable(QString::number(mains)));
        else
            QVERIFY2(mains > 80, qPrintable(QString::number(mains)));
    }

    void rebuildReleasesTheReplacedFilters()
    {
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        // A QPointer turns null when its object is deleted, so the old filters can be checked
        // without touching freed memory.
        QList<QPointer<AbstractFilter>> old;
        for (const ChannelFilterChain &chain : hub.filterChains) {
            for (AbstractFilter *stage : chain.stages())
                old.append(stage);
        }
        // Two channels with the four default stages each: two high-pass, one low-pass and one
        // canceller.
        QCOMPARE(old.size(), 8);
        hub.setHPF(3, true);
        // No events are delivered after setHPF(), so the old filters have to be gone by the time
        // it returns; a deferred deletion would fail here.
        for (const auto &stage : std::as_const(old))
            QVERIFY(!stage);
    }

    void perChannelCutoffLastsUntilTheNextRebuild()
    {
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        QSignalSpy rebuilt(&hub, &VorbexCore::dataRecreated);

        // With true the chains are rebuilt at once from the hub-wide cutoffs, so the channel's 30
        // Hz is overwritten with 40.
        hub.setFilter(VorbexCore::LPF, 0, 30, true);
        QCOMPARE(hub.getFilter(VorbexCore::LPF, 0), 40.0f);
        QCOMPARE(rebuilt.count(), 1);

        const QList<AbstractFilter *> running = hub.filterChains[0].stages();
        // With false the value is stored for this channel alone, and the running chain keeps the
        // very same stage objects, as the pointer comparison below shows.
        hub.setFilter(VorbexCore::LPF, 0, 30, false);
        QCOMPARE(hub.getFilter(VorbexCore::LPF, 0), 30.0f);
        QCOMPARE(hub.getFilter(VorbexCore::LPF, 1), 40.0f);
        QCOMPARE(hub.filterChains[0].stages(), running);
        hub.setFilter(VorbexCore::HPF, 1, 7, false);
        hub.setFilter(VorbexCore::BSF, 1, 60, false);
        QCOMPARE(hub.getFilter(VorbexCore::HPF, 1), 7.0f);
        QCOMPARE(hub.getFilter(VorbexCore::BSF, 1), 60.0f);
        // A filter kind outside the enum reads as 0 instead of as some channel's cutoff.
        QCOMPARE(hub.getFilter(VorbexCore::Filters(7), 1), 0.0f);

        // Out of range: nothing happens.
        hub.setFilter(VorbexCore::LPF, 2, 10, true);
        // Index 2 is the first one past the two channels. The calls ask for a rebuild, so an index
        // that was accepted would raise the count above 1.
        hub.setChannelScale(-1, 3, true);
        hub.setChannelOffset(2, 3, true);
        hub.setChannelVisualScale(2, 3, true);
        QCOMPARE(rebuilt.count(), 1);
    }

    void channelSetters()
    {
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        HubSignalLog log(&hub);
        // Only the last of the three calls asks for a rebuild, so the log holds one dataRecreated.
        // It comes ahead of the visual scale's own signal.
        hub.setChannelScale(1, 2.5, false);
        hub.setChannelOffset(1, -4, false);
        hub.setChannelVisualScale(1, 0.5, true);
        QCOMPARE(log.entries, QStringList({"dataRecreated", "channelVisualScaleChanged(1,0.5)"}));
        QCOMPARE(hub.getChannelScale(1), 2.5);
        QCOMPARE(hub.getChannelOffset(1), -4.0);
        QCOMPARE(hub.getChannelVisualScale(1), 0.5);
        QCOMPARE(hub.montageChannel(1).scale, 2.5);
        // An index past the end or below zero gives a default-constructed channel, not an error.
        QCOMPARE(hub.montageChannel(2), MontageChannel());
        QCOMPARE(hub.montageChannel(-1), MontageChannel());
    }

    void montageChannelNames()
    {
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        HubSignalLog log(&hub);
        // Three names for two channels are refused as a whole: no signal goes out and the old
        // names stay.
        QVERIFY(!hub.setMontageChannelNames({"A", "B", "C"}));
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(hub.getCurrentMontageChannelNames(), QStringList({"M0", "M1"}));

        QVERIFY(hub.setMontageChannelNames({"Fp1", "Fp2"}));
        QCOMPARE(log.entries, QStringList({"dataRecreated", "montageChanged"}));
        QCOMPARE(hub.getCurrentMontageChannelNames(), QStringList({"Fp1", "Fp2"}));
        // The lookup ignores case, and a name that is not in the montage gives -1.
        QCOMPARE(hub.getMontageChannelIndex("fP2"), 1);
        QCOMPARE(hub.getMontageChannelIndex("Cz"), -1);
    }

    void montageArithmetic_data()
    {
        QTest::addColumn<int>("deviceChannels");
        QTest::addColumn<QList<MontageChannel>>("montage");
        QTest::addColumn<QList<Block>>("packets");
        QTest::addColumn<Block>("expected"); // per montage channel, the packets joined

        // Device channel 0 carries 5, 7, 3, -1 over the two packets and channel 1 carries 1, 2, 4,
        // 0.
        const QList<Block> twoChannels{Block{{5, 7}, {1, 2}}, Block{{3, -1}, {4, 0}}};
        // Each output is (channel - reference) * scale + offset. For "A" the first sample is (5 -
        // 1) * 2 + 10 = 18 and the third (3 - 4) * 2 + 10 = 8. A reference that is -1 or past the
        // end counts as zero: 5 * 0.5 = 2.5. If the channel itself does not exist the output is
        // plain zero, without the offset: "none" has an offset of 5 and still gives 0.
        QTest::newRow("more montage channels than device channels")
            << 2
            << QList<MontageChannel>{MontageChannel("A", 0, 1, 0, 0, 0, 2, 1, 10),
                                     MontageChannel("B", 1, -1, 0, 0, 0, 1, 1, 0),
                                     MontageChannel("none", -1, -1, 0, 0, 0, 3, 1, 5),
                                     MontageChannel("past the end", 5, 0, 0, 0, 0, 1, 1, 1),
                                     MontageChannel("reference past the end", 0, 7, 0, 0, 0, 0.5, 1, 0)}
            << twoChannels
            << Block{{18, 20, 8, 8}, {1, 2, 4, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2.5, 3.5, 1.5, -0.5}};
        // Channel 3 minus channel 1: 10 - 2 = 8 in the first packet, 4 - (-2) = 6 in the second.
        QTest::newRow("fewer montage channels than device channels")
            << 4 << QList<MontageChannel>{MontageChannel("bipolar", 3, 1, 0, 0, 0, 1, 1, 0)}
            << QList<Block>{Block{{1}, {2}, {3}, {10}}, Block{{1}, {-2}, {3}, {4}}} << Block{{8, 6}};
    }

    // Re-referencing, scale and offset on two packets, with empty chains so
    // the filtered samples are the raw ones.
    void montageArithmetic()
    {
        QFETCH(int, deviceChannels);
        QFETCH(QList<MontageChannel>, montage);
        QFETCH(QList<Block>, packets);
        QFETCH(Block, expected);

        TestVorbexCore hub;
        QVERIFY(startFake(hub, deviceChannels, 250, montage));
        hub.setFilters(0, 0, 0, 0);
        QSignalSpy filtered(&hub, &VorbexCore::newDataByChannel);
        QSignalSpy raw(&hub, &VorbexCore::newRawDataByChannel);

        QList<Block> results;
        for (const Block &packet : packets)
            results.append(hub.addDataChannelWise(packet).data);
        // One signal of each kind for each packet; packets are neither merged nor split here.
        QCOMPARE(filtered.count(), packets.size());
        QCOMPARE(raw.count(), packets.size());
        // The same numbers have to come out three ways: in the returned result, in the filtered
        // signal and in the raw signal. With empty chains nothing may tell them apart.
        for (int j = 0; j < expected.size(); ++j) {
            QCOMPARE(joined(results, j), expected[j]);
            QList<Block> signalled;
            for (const auto &arguments : std::as_const(filtered))
                signalled.append(arguments[0].value<Block>());
            QCOMPARE(joined(signalled, j), expected[j]);
            signalled.clear();
            for (const auto &arguments : std::as_const(raw))
                signalled.append(arguments[0].value<Block>());
            QCOMPARE(joined(signalled, j), expected[j]);
        }
        QCOMPARE(hub.getFilteredData(), expected);
        QCOMPARE(hub.getRawData(), expected);
        // The device history is taken before the montage, so it has one list for each device
        // channel, with the samples as they were sent.
        const Block device = hub.getRawDeviceData();
        QCOMPARE(device.size(), deviceChannels);
        for (int i = 0; i < deviceChannels; ++i)
            QCOMPARE(device[i], joined(packets, i));
    }

    void historiesAreBounded_data()
    {
        QTest::addColumn<int>("storageSeconds");
        QTest::addColumn<float>("rate");
        QTest::addColumn<int>("packetSize");
        QTest::addColumn<int>("packetCount");
        QTest::addColumn<int>("kept");

        // 30 packets of 100 make 3000 samples, of which 10 s * 250 Hz = 2500 are kept.
        QTest::newRow("10 s at 250 Hz") << 10 << 250.0f << 100 << 30 << 2500;
        // The history has room for 2 * 125 = 250 samples and only 200 arrive, so none may be
        // dropped.
        QTest::newRow("not yet full") << 2 << 125.0f << 20 << 10 << 200;
        // One packet of 300 is longer than the whole history of 250, so its own front has to be
        // cut as well.
        QTest::newRow("packet longer than the history") << 1 << 250.0f << 300 << 2 << 250;
        QTest::newRow("no storage time") << 0 << 250.0f << 50 << 3 << 0;
    }

    void historiesAreBounded()
    {
        QFETCH(int, storageSeconds);
        QFETCH(float, rate);
        QFETCH(int, packetSize);
        QFETCH(int, packetCount);
        QFETCH(int, kept);

        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, rate));
        hub.setFilters(0, 0, 0, 0);
        // The grab buffers fill only in this mode. It is on so that they can be held to the same
        // limit as the histories.
        hub.enableDataGrabMode(true);
        hub.setStorageTimeSeconds(storageSeconds);
        // The samples count up through all packets, so the last value tells whether the newest end
        // was kept: after 3000 samples it must be 2999.
        float next = 0;
        for (int p = 0; p < packetCount; ++p) {
            QList<float> samples(packetSize);
            for (float &v : samples)
                v = next++;
            hub.addDataChannelWise({samples, samples});
        }
        const QList<Block> histories{hub.getFilteredData(), hub.getRawData(), hub.getRawDeviceData(),
                                     hub.grabFilteredBuffer, hub.grabRawBuffer};
        for (const Block &history : histories) {
            QCOMPARE(history.size(), 2);
            for (const QList<float> &channel : history) {
                QCOMPARE(channel.size(), kept);
                if (kept > 0) // the newest samples stay
                    QCOMPARE(channel.last(), next - 1);
            }
        }
    }

    void grabBuffersStayEmptyOutsideGrabMode()
    {
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        hub.addDataChannelWise({{1, 2}, {3, 4}});
        // The buffers have one list for each channel, and outside grab mode those lists stay
        // empty.
        QCOMPARE(hub.grabFilteredBuffer, Block({{}, {}}));
        QCOMPARE(hub.grabRawBuffer, Block({{}, {}}));
    }

    void packetsThatDoNotFitAreDropped_data()
    {
        QTest::addColumn<Block>("packet");

        // The device has two channels, so a packet with a third one does not fit it.
        QTest::newRow("three channels") << Block{{1, 2}, {1, 2}, {1, 2}};
        QTest::newRow("channels of unequal length") << Block{{1, 2}, {1}};
        QTest::newRow("no samples") << Block{{}, {}};
        QTest::newRow("no channels") << Block{};
    }

    void packetsThatDoNotFitAreDropped()
    {
        QFETCH(Block, packet);

        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        // A good packet goes first, so that "unchanged" below is compared with a history that has
        // something in it.
        hub.addDataChannelWise({{1, 2}, {3, 4}});
        const Block before = hub.getFilteredData();
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        QSignalSpy raw(&hub, &VorbexCore::newRawDataByChannel);

        const VorbexDataResult dropped = hub.addDataChannelWise(packet);
        QVERIFY(dropped.data.isEmpty());
        QVERIFY(!dropped.hasSpectrum);
        QCOMPARE(data.count(), 0);
        QCOMPARE(raw.count(), 0);
        QCOMPARE(hub.getFilteredData(), before);

        // A dropped packet must not upset the next one. The second device channel then holds 3, 4
        // from the first packet and 8, 9, 10 from this one, with nothing in between.
        const VorbexDataResult next = hub.addDataChannelWise({{5, 6, 7}, {8, 9, 10}});
        QCOMPARE(next.data.size(), 2);
        QCOMPARE(data.count(), 1);
        QCOMPARE(hub.getRawDeviceData()[1], QList<float>({3, 4, 8, 9, 10}));
    }

    // The 16-channel belt names 16 channels and sends 15, re-referenced to
    // the last: every packet is processed, the channel it does not send reads
    // as zeros.
    void deviceSendingFewerChannelsThanItNames()
    {
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 16, 250));
        hub.setFilters(0, 0, 0, 0);
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        // 15 channels of two samples for a device with 16 names; channel c carries c and c + 0.5.
        Block packet;
        for (int c = 0; c < 15; ++c)
            packet.append({float(c), float(c) + 0.5f});
        for (int round = 0; round < 3; ++round) {
            const VorbexDataResult result = hub.addDataChannelWise(packet);
            QCOMPARE(result.data.size(), 16);
            QCOMPARE(result.data.mid(0, 15), packet);
            QCOMPARE(result.data[15], QList<float>({0, 0}));
        }
        QCOMPARE(data.count(), 3);
        const Block device = hub.getRawDeviceData();
        QCOMPARE(device.size(), 16);
        QCOMPARE(device[14].size(), 6);
        // The device history holds only what was sent, so the sixteenth list stays empty. The
        // filtered history is filled with zeros to the length of the others, 3 * 2 = 6, which
        // keeps the montage channels aligned.
        QVERIFY(device[15].isEmpty());
        QCOMPARE(hub.getFilteredData()[15].size(), 6);
    }

    void packetsWithoutARunningDeviceAreDropped()
    {
        TestVorbexCore hub;
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        // Dropped for want of a device; further down the same packet is dropped because the device
        // was stopped.
        QVERIFY(hub.addDataChannelWise({{1}, {2}}).data.isEmpty());
        QVERIFY(startFake(hub, 2, 250));
        hub.stopDevice();
        QVERIFY(hub.addDataChannelWise({{1}, {2}}).data.isEmpty());
        QCOMPARE(data.count(), 0);
    }

    // The signals go out after the data mutex is released: a receiver
    // connected directly may read the histories.
    void directReceiverMayReadTheHistories()
    {
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        hub.setFilters(0, 0, 0, 0);
        Block seenFiltered, seenRaw, seenDevice;
        QStringList order;
        connect(
            &hub, &VorbexCore::newDataByChannel, this,
            [&] {
                // Runs inside addDataChannelWise(), before it returns. The order list shows that
                // the filtered signal goes out ahead of the raw one, and the histories must
                // already contain the packet at this point.
                order << "filtered";
                seenFiltered = hub.getFilteredData();
                seenDevice = hub.getRawDeviceData();
            },
            Qt::DirectConnection);
        connect(
            &hub, &VorbexCore::newRawDataByChannel, this,
            [&] {
                order << "raw";
                seenRaw = hub.getRawData();
            },
            Qt::DirectConnection);
        hub.addDataChannelWise({{1, 2}, {3, 4}});
        QCOMPARE(order, QStringList({"filtered", "raw"}));
        QCOMPARE(seenFiltered, Block({{1, 2}, {3, 4}}));
        QCOMPARE(seenRaw, Block({{1, 2}, {3, 4}}));
        QCOMPARE(seenDevice, Block({{1, 2}, {3, 4}}));
    }

    // Every signal a packet can raise, the analysers', the writers' and the
    // console's included, goes out with the data mutex free: a receiver
    // connected directly to any of them may read the histories.
    void everyPipelineSignalGoesOutUnlocked()
    {
        QTemporaryDir dir;
        TestVorbexCore hub;
        QVERIFY(startFake(hub, 2, 250));
        // Turn on the sources of all the signals listed at the end: grab mode, the raw EDF, TDF
        // and ZVD records, the spectrum and the index metering. A source left off would leave its
        // signal unseen and fail the last check.
        hub.enableDataGrabMode(true);
        hub.enableRecordRawEDF(true);
        hub.enableRecordTDF(true);
        hub.enableRecordZVD(true);
        hub.startSpectrumCalculation(1.0f, 0.5f, 10.0f);
        hub.startMetaIndexMetering(VorbexCore::Meditation, QList<int>{0, 1}, 0, 100, 0, 100, 0, 100, 100, 10, 10, 1,
                                   true);
        QVERIFY(!hub.startRecord(dir.filePath("lock"), true).isEmpty());

        // Both are declared before the context object and so outlive it. Its connections are cut
        // before the data their receivers refer to is destroyed.
        QMap<QString, int> seen;
        QStringList underLock;
        QObject context; // goes first: the console outlives the test
        // Makes one receiver for each signal name. The name is copied into the inner lambda
        // because the parameter is gone once the outer one returns.
        const auto receiver = [&](const QString &name) {
            return [&, name] {
                ++seen[name];
                // Trying the lock, instead of waiting for it, lets a signal sent with the mutex
                // held be noted by name while the test runs on to report it.
                if (!hub.dataMutex->tryLock()) {
                    underLock << name;
                    return;
                }
                // The getters below use the histories' own locking, so the probe's lock is given
                // back first.
                hub.dataMutex->unlock();
                hub.getFilteredData();
                hub.getRawData();
                hub.getRawDeviceData();
                hub.grabSpectrumData();
            };
        };
        const auto direct = Qt::DirectConnection;
        connect(&hub, &VorbexCore::newDataByChannel, &context, receiver("newDataByChannel"), direct);
        connect(&hub, &VorbexCore::newRawDataByChannel, &context, receiver("newRawDataByChannel"), direct);
        connect(&hub, &VorbexCore::recordDurationChanged, &context, receiver("recordDurationChanged"), direct);
        connect(&hub, &VorbexCore::newSignalQuality, &context, receiver("newSignalQuality"), direct);
        connect(&hub, &VorbexCore::newVorbexDataResult, &context, receiver("newVorbexDataResult"), direct);
        connect(&hub, &VorbexCore::fillZVDValues, &context, receiver("fillZVDValues"), direct);
        connect(&hub, &VorbexCore::recordWriterFailed, &context, receiver("recordWriterFailed"), direct);
        // The analysers and the EDF writer are connected only now, because the calls above that
        // start the spectrum, the metering and the record are what create them.
        for (SpectrumAnalyzer *analyzer : std::as_const(hub.spectrumAnalyzers)) {
            connect(analyzer, &SpectrumAnalyzer::spectrumCalculated, &context, receiver("spectrumCalculated"), direct);
            connect(analyzer, &SpectrumAnalyzer::spectrumRhythmsCalculated, &context,
                    receiver("spectrumRhythmsCalculated"), direct);
        }
        QVERIFY(hub.edfWriter);
        connect(hub.edfWriter, &EDFWriter::recordDurationChanged, &context,
                receiver("EDFWriter::recordDurationChanged"), direct);
        connect(hub.edfWriter, &EDFWriter::recordStopped, &context, receiver("EDFWriter::recordStopped"), direct);
        connect(GlobalConsole::Instance(), &GlobalConsole::newEntry, &context, receiver("console"), direct);

        // Feeds one second of signal: 10 blocks of 25 samples at 250 Hz. Time runs on across
        // blocks and calls; in second 2, block 3, sample 5 is at 2 + 80 / 250 = 2.32 s. The two
        // channels carry different tones, 10 Hz and 20 Hz.
        const auto second = [&hub](int s) {
            for (int b = 0; b < 10; ++b) {
                Block block(2);
                for (int k = 0; k < 25; ++k) {
                    const double t = s + (b * 25 + k) / 250.0;
                    block[0].append(float(20 * std::sin(2 * std::numbers::pi * 10 * t)));
                    block[1].append(float(15 * std::sin(2 * std::numbers::pi * 20 * t)));
                }
                hub.addDataChannelWise(block);
            }
        };
        // Two seconds with the files still able to grow, so that the normal signals come before
        // the failures.
        second(0);
        second(1);
        {
            // The files stop growing (a full disk): the writers fail.
            kavtest::FileSizeLimit limit(6000);
            // Without a working limit the writers would not fail, and recordWriterFailed could not
            // be tested. The limit lives only as long as this block, so stopRecord() runs after
            // it.
            if (!limit.active())
                QSKIP("file size limit not available");
            for (int s = 2; s < 8; ++s)
                second(s);
        }
        // Stopping raises signals of its own, such as the writer's recordStopped, so it has to
        // come before the results are checked.
        hub.stopRecord();

        QCOMPARE(underLock, QStringList());
        // Each signal must have been received at least once; otherwise the empty list above would
        // prove nothing about it.
        for (const char *name :
             {"newDataByChannel", "newRawDataByChannel", "recordDurationChanged", "newSignalQuality",
              "newVorbexDataResult", "fillZVDValues", "recordWriterFailed", "spectrumCalculated",
              "spectrumRhythmsCalculated", "EDFWriter::recordDurationChanged", "EDFWriter::recordStopped", "console"})
            QVERIFY2(seen.value(QLatin1String(name)) > 0, name);
    }

    void flatPackets_data()
    {
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("perChannel");

        QTest::newRow("10 values") << 10 << 5;
        // Nine values for two channels give 9 / 2 = 4 each: 0 to 3 for the first and 4 to 7 for
        // the second. The ninth is left out.
        QTest::newRow("9 values: the last ignored") << 9 << 4;
        QTest::newRow("1 value") << 1 << 0;
    }

    void flatPackets()
    {
        QFETCH(int, values);
        QFETCH(int, perChannel);

        TestVorbexCore hub;
        QList<float> flat;
        for (int i = 0; i < values; ++i)
            flat.append(float(i));
        // Without a device there is no channel count to divide by, so the result is empty.
        QVERIFY(hub.addData(flat).data.isEmpty()); // no device yet

        QVERIFY(startFake(hub, 2, 250));
        hub.setFilters(0, 0, 0, 0);
        const VorbexDataResult result = hub.addData(flat);
        if (perChannel == 0) {
            QVERIFY(result.data.isEmpty());
            return;
        }
        QCOMPARE(result.data.size(), 2);
        // A flat packet holds all samples of one channel, then all of the next; they are not
        // interleaved.
        QCOMPARE(result.data[0], flat.mid(0, perChannel));
        QCOMPARE(result.data[1], flat.mid(perChannel, perChannel));
    }

    void channelIndexesFromNames_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QList<int>>("indexes");

        QTest::newRow("unknown name skipped, case ignored") << "O1,XX,o2" << QList<int>{0, 1};
        // The space stays part of " O2", which then matches no channel and is skipped like an
        // unknown name.
        QTest::newRow("parts are not trimmed") << "O1, O2" << QList<int>{0};
        // A repeated name gives its index each time, so the result can be longer than the channel
        // list.
        QTest::newRow("order kept") << "O2,O1,O2" << QList<int>{1, 0, 1};
        QTest::newRow("empty") << "" << QList<int>{};
    }

    void channelIndexesFromNames()
    {
        QFETCH(QString, names);
        QFETCH(QList<int>, indexes);

        TestVorbexCore hub;
        hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        QVERIFY(hub.startDevice(hub.foundInfo("ZV-2 (0001)")));
        QCOMPARE(hub.channelIndexesFromNameString(names), indexes);
    }

    void devicePacketsArriveQueued()
    {
        TestVorbexCore hub;
        FakeDevice *device = startFake(hub, 2, 250);
        QVERIFY(device);
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        // The hub takes device packets through the event queue, so nothing has changed yet when
        // this returns. The device counts as started only when the first packet is delivered.
        device->pushSamples(5, 1.0f);
        QVERIFY(!hub.isDeviceStarted());
        QCOMPARE(data.count(), 0);
        kavtest::deliverQueued();
        QVERIFY(hub.isDeviceStarted());
        QCOMPARE(data.count(), 1);
        QCOMPARE(hub.getRawDeviceData()[1].size(), 5);
    }

    // Packets a device left queued must not reach the montage of the device
    // started after it, even when their channel count fits.
    void packetsOfAReplacedDeviceAreDropped()
    {
        TestVorbexCore hub;
        FakeDevice *first = startFake(hub, 2, 250);
        QVERIFY(first);
        // These five samples are still queued when the second device starts. Both devices have two
        // channels, so the check on the channel count could not catch them.
        first->pushSamples(5, 100.0f);
        FakeDevice *second = startFake(hub, 2, 250);
        QVERIFY(second);
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        kavtest::deliverQueued();
        QCOMPARE(data.count(), 0);

        // The same for a plain stop: a packet queued before stopDevice() must not come through
        // after it.
        second->pushSamples(3, 1.0f);
        hub.stopDevice();
        kavtest::deliverQueued();
        QCOMPARE(data.count(), 0);
    }

    void channelSetChangeRebuildsTheMontage()
    {
        TestVorbexCore hub;
        FakeDevice *device = hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        QVERIFY(hub.startDevice(hub.foundInfo(device->name())));
        QSignalSpy rebuilt(&hub, &VorbexCore::dataRecreated);
        // The count is checked without delivering events, so the rebuild has to happen within this
        // call.
        device->changeChannels({"A", "B", "C"});
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(hub.getCurrentMontageChannelNames(), QStringList({"A", "B", "C"}));
        QCOMPARE(hub.filterChains.size(), size_t(3));
        // Three channels would have been refused by the old two-channel montage; accepting them
        // shows that the whole pipeline was resized.
        QCOMPARE(hub.addDataChannelWise({{1}, {2}, {3}}).data.size(), 3);
    }

    // A device whose channel count names no channels starts without a
    // montage; the next rebuild makes one from its description and must size
    // the raw history with it.
    void rebuildThatMakesTheMontageSizesTheRawHistory()
    {
        TestVorbexCore hub;
        hub.addFakeDevice("XY-3 (0001)", {"A", "B", "C"});
        DeviceInfo info = hub.foundInfo("XY-3 (0001)");
        info.channelModes = {{3, 250.0f}};
        info.channelNames = {"A", "B", "C"};
        QVERIFY(hub.startDevice(info));
        QVERIFY(hub.getCurrentMontage().isEmpty());
        // Without a montage the packet is dropped, and it leaves nothing behind: the last check of
        // this test finds a single sample.
        QVERIFY(hub.addDataChannelWise({{1}, {2}, {3}}).data.isEmpty());

        // Any rebuild would do here; the high-pass setter with true is a short way to ask for one.
        hub.setHPF(2, true);
        QCOMPARE(hub.getCurrentMontageChannelNames(), QStringList({"A", "B", "C"}));
        QCOMPARE(hub.rawHistory.size(), 3);
        QCOMPARE(hub.addDataChannelWise({{1}, {2}, {3}}).data.size(), 3);
        QCOMPARE(hub.getRawData().size(), 3);
        QCOMPARE(hub.getRawData()[2].size(), 1);
    }

    void rebuildSizesTheListsForMontageAndDevice()
    {
        TestVorbexCore hub;
        // One montage channel over four device channels, so a list sized by the wrong count shows
        // at once.
        QVERIFY(startFake(hub, 4, 250, {MontageChannel("X", 2, -1, 0, 0, 0, 1, 1, 0)}));
        hub.addDataChannelWise({{1}, {2}, {3}, {4}});
        hub.setLPF(30, true);
        // The rebuild empties the histories. The filtered history and the chains follow the
        // montage with one entry, the device history and the signal quality follow the device with
        // four.
        QCOMPARE(hub.getFilteredData(), Block({{}}));
        QCOMPARE(hub.getRawDeviceData(), Block({{}, {}, {}, {}}));
        QCOMPARE(hub.signalQuality, QList<int>({0, 0, 0, 0}));
        QCOMPARE(hub.filterChains.size(), size_t(1));
    }

    void defaultMontages_data()
    {
        QTest::addColumn<Modes>("modes");
        QTest::addColumn<float>("frequency");

        // The map is ordered by channel count, so the mode with 2 channels comes first although it
        // was written last, and its 500 Hz is taken.
        QTest::newRow("smallest mode's rate") << Modes{{8, 125.0f}, {2, 500.0f}} << 500.0f;
        QTest::newRow("no modes") << Modes() << -1.0f;
    }

    void defaultMontages()
    {
        QFETCH(Modes, modes);
        QFETCH(float, frequency);

        DeviceInfo info;
        info.channelModes = modes;
        info.channelNames = {"O1", "O2"};
        // The cutoffs go in as high-pass 2, low-pass 40, band-stop 50, while a montage channel
        // lists the low-pass first: 40, 2, 50.
        const QList<MontageList *> lists = VorbexCore::defaultMontages(info, 2, 40, 50);
        QCOMPARE(lists.size(), 1);
        MontageList *list = lists[0];
        QCOMPARE(list->title(), QStringLiteral("Automontage"));
        QCOMPARE(list->frequency(), frequency);
        QCOMPARE(list->channels(), QList<MontageChannel>({MontageChannel("O1", 0, -1, 40, 2, 50, 1, 1, 0),
                                                          MontageChannel("O2", 1, -1, 40, 2, 50, 1, 1, 0)}));
        // The lists come back as plain pointers without a parent given, so the test deletes them
        // itself.
        qDeleteAll(lists);
    }

    void appendAndCrop_data()
    {
        QTest::addColumn<QList<float>>("list");
        QTest::addColumn<QList<float>>("add");
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<float>>("result");

        QTest::newRow("fits") << QList<float>{1} << QList<float>{2, 3} << 5 << QList<float>{1, 2, 3};
        // Together 1, 2, 3, 4 for a limit of 3: the oldest value is dropped.
        QTest::newRow("front dropped") << QList<float>{1, 2} << QList<float>{3, 4} << 3 << QList<float>{2, 3, 4};
        // The addition alone is over the limit of 2, so the old content goes entirely and so does
        // the front of the addition.
        QTest::newRow("longer addition") << QList<float>{1} << QList<float>{2, 3, 4} << 2 << QList<float>{3, 4};
        QTest::newRow("zero length") << QList<float>{1} << QList<float>{2} << 0 << QList<float>{};
        // A negative limit is treated like zero and empties the list.
        QTest::newRow("negative length") << QList<float>{1} << QList<float>{2} << -4 << QList<float>{};
    }

    void appendAndCrop()
    {
        QFETCH(QList<float>, list);
        QFETCH(QList<float>, add);
        QFETCH(int, n);
        QFETCH(QList<float>, result);

        // Changes the list in place, so the fetched copy is both the input and the result.
        VorbexCore::appendAndCropDataVector(list, add, n);
        QCOMPARE(list, result);
    }
};

QTEST_GUILESS_MAIN(tst_VorbexCorePipeline)
#include "tst_VorbexCorePipeline.moc"
