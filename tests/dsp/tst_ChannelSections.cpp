#include <QtTest>

#include "ButterworthFilter.h"
#include "ChannelSections.h"
#include "CpuFeatures.h"
#include "IIRFilter.h"
#include "NotchFilter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr float kRate = 1000.0f;

// The filters one channel runs, in order: "hp", "lp", "bp" (Butterworth
// band-pass, both stages), "notch".
struct Filters
{
    std::vector<std::unique_ptr<AbstractFilter>> stages;
    QList<ChannelSections::Section> sections;
    bool sectioned = true;

    explicit Filters(const QStringList &kinds, int order)
    {
        for (const QString &kind : kinds) {
            if (kind == "notch") {
                auto notch = std::make_unique<NotchFilter>(kRate, 50.0f, 1.0f);
                sectioned = sectioned && ChannelSections::append(notch->iir(), &sections);
                stages.push_back(std::move(notch));
                continue;
            }
            const auto type = kind == "hp"   ? AbstractFilter::HighPass
                              : kind == "lp" ? AbstractFilter::LowPass
                                             : AbstractFilter::BandPass;
            auto filter = std::make_unique<ButterworthFilter>(type, order, kRate, kind == "lp" ? 40.0f : 0.5f,
                                                              kind == "hp" ? 0.5f : 40.0f);
            sectioned = sectioned && ChannelSections::append(filter->firstStage(), &sections)
                        && ChannelSections::append(filter->secondStage(), &sections);
            stages.push_back(std::move(filter));
        }
    }
};

// Channel c: a wave of its own frequency and size on an offset, with mains hum.
float sample(int c, qsizetype i)
{
    const double t = double(i) / kRate;
    return float((c + 1) * 250.0 * std::sin(2 * M_PI * (0.7 + 0.9 * c) * t) + 80.0 * std::sin(2 * M_PI * 50 * t)
                 - 400.0 * c);
}

bool sameBits(float a, float b)
{
    quint32 x = 0;
    quint32 y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

} // namespace

class tst_ChannelSections : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { CpuFeatures::allowOptional(true); }

    void sameBitsAsEachChannelAlone_data();
    void sameBitsAsEachChannelAlone();
    void otherRecursionsAreRefused();
};

void tst_ChannelSections::sameBitsAsEachChannelAlone_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("avx");
    QTest::addColumn<int>("runaway"); // a channel fed an infinity, -1 for none

    for (const bool avx : {true, false}) {
        const char *set = avx ? "avx" : "baseline";
        // Five sections: two pairs and one alone.
        QTest::addRow("high-pass, low-pass, notch, 8 channels, %s", set)
            << QStringList{"hp", "lp", "notch"} << 4 << 8 << avx << -1;
        QTest::addRow("low-pass, 1 channel, %s", set) << QStringList{"lp"} << 4 << 1 << avx << -1;
        // Two lane groups, the second padded.
        QTest::addRow("band-pass of order 6, 9 channels, %s", set) << QStringList{"bp"} << 6 << 9 << avx << -1;
        QTest::addRow("notch, 3 channels, %s", set) << QStringList{"notch"} << 4 << 3 << avx << -1;
        QTest::addRow("a channel running away beside 4 others, %s", set)
            << QStringList{"hp", "notch"} << 2 << 5 << avx << 2;
    }
}

// Whatever lane a channel takes and whatever its neighbours do, it comes out
// as its own filters give it, across tile and block boundaries.
void tst_ChannelSections::sameBitsAsEachChannelAlone()
{
    QFETCH(QStringList, kinds);
    QFETCH(int, order);
    QFETCH(int, channels);
    QFETCH(bool, avx);
    QFETCH(int, runaway);
    CpuFeatures::allowOptional(avx);

    constexpr qsizetype kFrames = 3000;
    std::vector<std::vector<float>> expected(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        expected[size_t(c)].resize(size_t(kFrames));
        for (qsizetype i = 0; i < kFrames; ++i)
            expected[size_t(c)][size_t(i)] = sample(c, i);
        if (c == runaway)
            expected[size_t(c)][700] = std::numeric_limits<float>::infinity();
    }
    Filters first(kinds, order);
    QVERIFY(first.sectioned);
    QVERIFY(!first.sections.isEmpty());
    ChannelSections bank(first.sections, channels);
    QCOMPARE(bank.channels(), channels);
    QCOMPARE(bank.stride() % ChannelSections::kGroup, 0);
    QVERIFY(bank.stride() >= channels);

    std::vector<float> frames(size_t(kFrames * bank.stride()));
    for (int c = 0; c < channels; ++c)
        for (qsizetype i = 0; i < kFrames; ++i)
            frames[size_t(i * bank.stride() + c)] = expected[size_t(c)][size_t(i)];
    // Blocks of uneven sizes, some shorter and some longer than a tile.
    const QList<qsizetype> blocks{1, 255, 257, 1000, 7, 1480};
    for (qsizetype at = 0, b = 0; at < kFrames; at += blocks[b++])
        bank.process(frames.data() + at * bank.stride(), std::min(blocks[b], kFrames - at));

    for (int c = 0; c < channels; ++c) {
        Filters alone(kinds, order);
        float *samples = expected[size_t(c)].data();
        for (qsizetype at = 0, b = 0; at < kFrames; at += blocks[b++]) {
            for (const auto &stage : alone.stages)
                stage->Process(samples + at, int(std::min(blocks[b], kFrames - at)));
        }
        for (qsizetype i = 0; i < kFrames; ++i) {
            const float got = frames[size_t(i * bank.stride() + c)];
            QVERIFY2(sameBits(got, samples[i]), qPrintable(QStringLiteral("channel %1, frame %2: %3, alone %4")
                                                               .arg(c)
                                                               .arg(i)
                                                               .arg(double(got))
                                                               .arg(double(samples[i]))));
        }
        if (c == runaway)
            QVERIFY(!std::isfinite(samples[kFrames - 1]));
        else
            QVERIFY(std::isfinite(samples[kFrames - 1]));
    }
}

// Recursions the lanes do not run the same way leave the list as it was.
void tst_ChannelSections::otherRecursionsAreRefused()
{
    QList<ChannelSections::Section> sections;
    QVERIFY(ChannelSections::append(nullptr, &sections));
    QVERIFY(sections.isEmpty());

    // Band-stop sections are of the fourth order.
    ButterworthFilter bandStop(AbstractFilter::BandStop, 4, kRate, 45.0f, 55.0f);
    QVERIFY(bandStop.firstStage());
    QVERIFY(!ChannelSections::append(bandStop.firstStage(), &sections));
    QVERIFY(sections.isEmpty());

    const QList<float> b{1.0f, 0.5f};
    const QList<float> a{1.0f, -0.3f};
    IIRFilter firstOrder(&b, &a);
    QVERIFY(!ChannelSections::append(&firstOrder, &sections));
    QVERIFY(sections.isEmpty());

    // A section inside a cascade that passes its input through.
    const QList<QList<float>> rows{{0.2f, 0.4f, 0.2f, 1.0f, -0.5f, 0.1f}, {1.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f}};
    IIRFilter cascade(&rows, 0.5f);
    QVERIFY(!ChannelSections::append(&cascade, &sections));
    QVERIFY(sections.isEmpty());

    // A pass-through on its own adds nothing.
    const QList<float> none;
    IIRFilter passThrough(&none, &none);
    QVERIFY(ChannelSections::append(&passThrough, &sections));
    QVERIFY(sections.isEmpty());

    const QList<QList<float>> pair{{0.2f, 0.4f, 0.2f, 1.0f, -0.5f, 0.1f}, {1.0f, 2.0f, 1.0f, 2.0f, 0.4f, 0.2f}};
    IIRFilter twoSections(&pair, 0.5f);
    QVERIFY(ChannelSections::append(&twoSections, &sections));
    QCOMPARE(sections.size(), 2);
    // The second section's coefficients scaled by its first denominator one;
    // the gain after the last only.
    QCOMPARE(sections[1].b1, 1.0f);
    QCOMPARE(sections[1].a1, 0.2f);
    QCOMPARE(sections[0].gain, 1.0f);
    QCOMPARE(sections[1].gain, 0.5f);
}

QTEST_GUILESS_MAIN(tst_ChannelSections)
#include "tst_ChannelSections.moc"
