/*
 * Checks that running a block through a whole filter chain in one call gives the same bits as
 * running it through the filters one after another. Each case builds two separate chains from one
 * factory, because the filters carry state, and feeds both the same input cut into the same
 * pieces. A further short run then compares the state left behind. The cases repeat with optional
 * processor instructions allowed and disallowed, a global switch that is put back after each test.
 */
#include <QtTest>

#include "ButterworthFilter.h"
#include "CAdaptiveFilter.h"
#include "CpuFeatures.h"
#include "FilterChain.h"
#include "IIRFilter.h"
#include "NotchFilter.h"
#include "SignalFit.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr float kRate = 360.0f;

struct Chain
{
    // Owns the filters through pointers, so growing the vector moves the pointers but not the
    // filters. The addresses in stages stay valid.
    std::vector<std::unique_ptr<AbstractFilter>> owned;
    QList<AbstractFilter *> stages; // may name an owned filter twice

    AbstractFilter *add(std::unique_ptr<AbstractFilter> f)
    {
        owned.push_back(std::move(f));
        // f is empty after the move, so the address has to come from the vector.
        stages.append(owned.back().get());
        return stages.last();
    }
};

using ChainFactory = std::function<void(Chain *)>;

std::unique_ptr<AbstractFilter> butterworth(AbstractFilter::FilterTypeEnum type, int order, float f1, float f2)
{
    return std::make_unique<ButterworthFilter>(type, order, kRate, f1, f2);
}

std::unique_ptr<AbstractFilter> canceller(float f0)
{
    auto f = std::make_unique<CAdaptiveFilter>();
    f->init(kRate, f0);
    return f;
}

// The reference. Each piece passes through all stages before the next piece starts, and the
// filters remember their state in between. The input list stays unchanged because the work is done
// on a copy.
QList<float> runStageByStage(Chain &chain, const QList<float> &in, const QList<int> &pieces)
{
    QList<float> data = in;
    // The piece lengths are used in rotation and the last piece is cut to what remains. The list
    // must not be empty and its lengths must be positive, or the loop would divide by zero or
    // never advance.
    for (qsizetype at = 0, p = 0; at < data.size(); ++p) {
        const int n = int(std::min<qsizetype>(pieces[p % pieces.size()], data.size() - at));
        for (AbstractFilter *stage : std::as_const(chain.stages))
            stage->Process(data.data() + at, n);
        at += n;
    }
    return data;
}

QList<float> runChain(Chain &chain, const QList<float> &in, const QList<int> &pieces)
{
    QList<float> data = in;
    for (qsizetype at = 0, p = 0; at < data.size(); ++p) {
        const qsizetype n = std::min<qsizetype>(pieces[p % pieces.size()], data.size() - at);
        FilterChain::process(chain.stages, data.data() + at, n);
        at += n;
    }
    return data;
}

// Bit for bit, except that any NaN matches any NaN: which NaN an operation
// on two of them returns depends on the operand order the compiler picked.
qsizetype firstDifference(const QList<float> &a, const QList<float> &b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i])))
            return i;
    return a.size() == b.size() ? -1 : std::min(a.size(), b.size());
}

} // namespace

// Lets the factory be stored in a test data column. The macro specialises a Qt template, so it
// must stand outside the unnamed namespace and before the first use as a column type.
Q_DECLARE_METATYPE(ChainFactory)

class tst_FilterChain : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void sameAsStageByStage_data();
    void sameAsStageByStage();
    void emptyBlockAndEmptyChain();
};

void tst_FilterChain::sameAsStageByStage_data()
{
    using F = AbstractFilter;
    const QList<float> ecg = signalfit::mitdb100(100000, 30000);
    // With an empty recording both runs would return nothing and compare equal, so its rows would
    // pass without testing anything. It fails here instead.
    QVERIFY(!ecg.isEmpty());
    const QList<QPair<QByteArray, QList<float>>> inputs{
        {"ecg", ecg},
        {"noise", signalfit::noise(20000, 3, 2000.0)},
        {"small noise", signalfit::noise(5000, 5, 1.0)},
        {"special values", signalfit::noiseWithSpecials(3000)},
    };
    const QList<QPair<QByteArray, ChainFactory>> chains{
        {"live chain", [](Chain *c) {
             c->add(butterworth(F::HighPass, 4, 0.5f, 0.5f));
             c->add(butterworth(F::LowPass, 4, 40, 40));
             c->add(canceller(60));
         }},
        {"low-pass only", [](Chain *c) {
             c->add(butterworth(F::LowPass, 4, 40, 40));
             c->add(canceller(50));
         }},
        {"order 8, four sections", [](Chain *c) {
             c->add(butterworth(F::HighPass, 8, 1, 1));
             c->add(canceller(60));
         }},
        {"three sections and a gain", [](Chain *c) {
             const QList<QList<float>> sections{{1, 2, 1, 1, -1.6f, 0.7f}, {1, -2, 1, 1, -1.9f, 0.92f}, {1, 0, -1, 1, 0.1f, 0.3f}};
             c->add(std::make_unique<IIRFilter>(&sections, 0.25f));
             c->add(canceller(60));
         }},
        {"notch, low-pass, high-pass: five sections", [](Chain *c) {
             c->add(std::make_unique<NotchFilter>(kRate, 60.0f, 1.0f));
             c->add(butterworth(F::LowPass, 4, 40, 40));
             c->add(butterworth(F::HighPass, 4, 0.5f, 0.5f));
             c->add(canceller(60));
         }},
        {"two cancellers", [](Chain *c) {
             c->add(butterworth(F::HighPass, 4, 0.5f, 0.5f));
             c->add(butterworth(F::LowPass, 4, 70, 70));
             c->add(canceller(50));
             c->add(canceller(60));
         }},
        {"pass-through stages between", [](Chain *c) {
             c->add(butterworth(F::LowPass, 4, 0, 0));
             c->add(std::make_unique<NotchFilter>(kRate, 0.0f, 1.0f));
             c->add(butterworth(F::BandPass, 2, 1, 40));
             c->add(canceller(60));
             c->add(std::make_unique<CAdaptiveFilter>());
         }},
        {"band-stop sections of five", [](Chain *c) {
             c->add(butterworth(F::BandStop, 4, 55, 65));
             c->add(canceller(60));
         }},
        {"same filter twice", [](Chain *c) {
             // One filter in two places shares one state. The second pass over a block starts from
             // the state at the end of the first, so handing samples through both places one by
             // one would give other values.
             AbstractFilter *lp = c->add(butterworth(F::LowPass, 4, 40, 40));
             c->stages.append(lp);
             c->add(canceller(60));
         }},
        {"canceller first", [](Chain *c) {
             c->add(canceller(60));
             c->add(butterworth(F::LowPass, 4, 40, 40));
         }},
        {"no canceller", [](Chain *c) {
             c->add(std::make_unique<NotchFilter>(kRate, 50.0f, 1.0f));
             c->add(butterworth(F::LowPass, 4, 40, 40));
             c->add(butterworth(F::HighPass, 4, 0.5f, 0.5f));
         }},
    };
    QTest::addColumn<ChainFactory>("build");
    QTest::addColumn<QList<float>>("input");
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<bool>("optionalInstructions");
    // 2 instruction settings, 11 chains, 4 inputs and 2 ways of cutting make 176 rows.
    for (const bool optional : {true, false}) {
        const QByteArray instructions = optional ? QByteArray() : QByteArray(", baseline instructions");
        for (const auto &chain : chains) {
            for (const auto &input : inputs) {
                // 1 << 30 is longer than the inputs, so the first piece takes all of the signal.
                QTest::newRow(chain.first + ", " + input.first + ", one block" + instructions)
                    << chain.second << input.second << QList<int>{1 << 30} << optional;
                // Blocks shorter than the sections' lag and the canceller's lead,
                // and longer ones, in an uneven mix.
                QTest::newRow(chain.first + ", " + input.first + ", uneven blocks" + instructions)
                    << chain.second << input.second << QList<int>{1, 2, 3, 5, 7, 13, 17, 64, 777, 4} << optional;
            }
        }
    }
}

void tst_FilterChain::cleanup()
{
    // Qt Test runs cleanup() after each row, even when a check has failed and left the test early.
    // The setting therefore cannot leak into the next test.
    CpuFeatures::allowOptional(true);
}

void tst_FilterChain::sameAsStageByStage()
{
    QFETCH(ChainFactory, build);
    QFETCH(QList<float>, input);
    QFETCH(QList<int>, pieces);
    QFETCH(bool, optionalInstructions);
    // Set before the chains are built, so that construction and processing run under the same
    // setting.
    CpuFeatures::allowOptional(optionalInstructions);

    Chain reference, chain;
    build(&reference);
    build(&chain);
    const QList<float> expected = runStageByStage(reference, input, pieces);
    const QList<float> actual = runChain(chain, input, pieces);
    const qsizetype at = firstDifference(expected, actual);
    // value() returns 0 for an index outside the list, so the message can be put together for -1
    // or for lists of different length.
    QVERIFY2(at < 0, qPrintable(QStringLiteral("sample %1: %2 instead of %3").arg(at).arg(actual.value(at)).arg(expected.value(at))));

    // Every filter keeps the state the stage-by-stage run left behind.
    const QList<float> tail = signalfit::noise(200, 9, 300.0);
    // Both chains continue from where the main input left them. A state that was stored wrongly at
    // the end of the block shows up here even if the block itself matched.
    const qsizetype tailAt = firstDifference(runStageByStage(reference, tail, {50}), runChain(chain, tail, {50}));
    QVERIFY2(tailAt < 0, qPrintable(QStringLiteral("after the block, sample %1").arg(tailAt)));
}

void tst_FilterChain::emptyBlockAndEmptyChain()
{
    Chain chain;
    chain.add(butterworth(AbstractFilter::LowPass, 4, 40, 40));
    chain.add(canceller(60));
    QList<float> none;
    FilterChain::process(chain.stages, &none);
    QVERIFY(none.isEmpty());

    QList<float> data = signalfit::noise(100);
    const QList<float> copy = data;
    FilterChain::process({}, &data);
    QVERIFY(signalfit::bitIdentical(data, copy));

    // Nothing was consumed by the empty call.
    Chain fresh;
    fresh.add(butterworth(AbstractFilter::LowPass, 4, 40, 40));
    fresh.add(canceller(60));
    QVERIFY(signalfit::bitIdentical(runChain(chain, copy, {100}), runChain(fresh, copy, {100})));
}

QTEST_APPLESS_MAIN(tst_FilterChain)
#include "tst_FilterChain.moc"
