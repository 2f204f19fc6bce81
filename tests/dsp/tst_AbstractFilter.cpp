/*
 * Checks that the buffer overloads of AbstractFilter::Process hand samples to a filter one at a
 * time, in order, and change only the values they were asked to. A probe that stamps its outputs
 * with a call number covers the list, array, stride and single-sample forms with small exact
 * tables. A second check runs real filters over one input three ways: sample by sample, as a whole
 * list, and in uneven pieces through different overloads. Filters carry state from call to call,
 * so each way starts from a new instance made by a factory, and the pieces must follow one another
 * in input order.
 */
#include <QtTest>

#include "AbstractFilter.h"
#include "ButterworthFilter.h"
#include "CAdaptiveFilter.h"
#include "CFIRFilter.h"
#include "FIRfilter.h"
#include "IIRFilter.h"
#include "NotchFilter.h"
#include "SavitzkyGolayFilter.h"
#include "SignalFit.h"

#include <functional>
#include <memory>

namespace {

// Output = 1000*call number + input, so every result shows which sample the
// filter saw and in what order.
class ProbeFilter : public AbstractFilter
{
public:
    ProbeFilter() : AbstractFilter(FiniteResponse, QStringLiteral("Probe")) {}
    // Restarts the numbering; otherwise the count carries on from one Process call to the next.
    void Reset() override { calls = 0; }
    int calls = 0;

protected:
    // The counter goes up before it is used, so the first sample is stamped 1000, not 0. Whole
    // numbers this small are exact in float, which lets the tables be compared without a
    // tolerance.
    float InternalProcess(float x) override { return float(1000 * ++calls) + x; }
};

using Factory = std::function<std::unique_ptr<AbstractFilter>()>;

// Every concrete filter, for the check that the buffer overloads (which may
// run their own loops) give exactly the per-sample results.
QList<QPair<QByteArray, Factory>> allFilters()
{
    using F = AbstractFilter;
    QList<QPair<QByteArray, Factory>> list;
    const auto butterworth = [](F::FilterTypeEnum type, int order, float f1, float f2) {
        // Captures by value, because the factory runs long after the parameters of the outer
        // lambda are gone.
        return Factory([=] { return std::make_unique<ButterworthFilter>(type, order, 360.0f, f1, f2); });
    };
    list.append({"butterworth low-pass", butterworth(F::LowPass, 4, 40, 40)});
    list.append({"butterworth high-pass order 6", butterworth(F::HighPass, 6, 0.5f, 0.5f)});
    list.append({"butterworth band-pass", butterworth(F::BandPass, 2, 1, 40)});
    list.append({"butterworth band-stop", butterworth(F::BandStop, 4, 55, 65)});
    list.append({"butterworth pass-through", butterworth(F::LowPass, 4, 0, 0)});
    list.append({"notch", [] { return std::make_unique<NotchFilter>(360.0f, 60.0f, 1.0f); }});
    list.append({"notch pass-through", [] { return std::make_unique<NotchFilter>(360.0f, 0.0f, 1.0f); }});
    list.append({"direct form, five taps", [] {
        const QList<float> b{0.2f, 0.3f, -0.1f, 0.05f, 0.01f}, a{1.0f, -0.5f, 0.1f, 0.0f, 0.02f};
        return std::make_unique<IIRFilter>(&b, &a);
    }});
    list.append({"cascade of three", [] {
        const QList<QList<float>> sections{{1, 2, 1, 1, -1.6f, 0.7f}, {1, -2, 1, 1, -1.9f, 0.92f}, {1, 0, -1, 1, 0.1f, 0.3f}};
        return std::make_unique<IIRFilter>(&sections, 0.25f);
    }});
    list.append({"adaptive", [] {
        auto f = std::make_unique<CAdaptiveFilter>();
        f->init(360.0f, 60.0f);
        return f;
    }});
    // The same class without the init call, so that the overloads must agree in that state too.
    list.append({"adaptive before init", [] { return std::make_unique<CAdaptiveFilter>(); }});
    list.append({"compact high-pass", [] { return std::make_unique<CFIRFilter>(1, 0.5f, 4, 360.0f, 1); }});
    list.append({"section list low-pass", [] {
        return std::make_unique<FIRfilter>(F::LowPass, FIRfilter::Rectangular, 4, 360.0f, 40.0f);
    }});
    list.append({"moving average", [] { return std::make_unique<SavitzkyGolayFilter>(9); }});
    return list;
}

} // namespace

// QtTest keeps table cells by meta-type, so the factory type is declared as one; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Factory)

class tst_AbstractFilter : public QObject
{
    Q_OBJECT
private slots:
    void listIntoList_data();
    void listIntoList();
    void listInPlace_data();
    void listInPlace();
    void arrays();
    void strideTouchesOnlyItsSamples();
    void newListAndSingleSample();
    void buffersMatchPerSampleSteps_data();
    void buffersMatchPerSampleSteps();
};

void tst_AbstractFilter::listIntoList_data()
{
    QTest::addColumn<QList<float>>("out");
    // -1 stands for the whole input; other values are sample counts, cut to the input's length.
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<float>>("expected");
    const QList<float> none;
    QTest::newRow("empty out, whole input") << none << -1 << QList<float>{1001, 2002, 3003};
    QTest::newRow("empty out, first two") << none << 2 << QList<float>{1001, 2002};
    QTest::newRow("n = 0 leaves out alone") << QList<float>{7, 8} << 0 << QList<float>{7, 8};
    QTest::newRow("longer out keeps its tail") << QList<float>{7, 8, 9, 10} << -1
                                               << QList<float>{1001, 2002, 3003, 10};
    QTest::newRow("shorter out is extended") << QList<float>{7} << -1 << QList<float>{1001, 2002, 3003};
    QTest::newRow("n beyond the input stops at its end") << none << 10 << QList<float>{1001, 2002, 3003};
}

void tst_AbstractFilter::listIntoList()
{
    QFETCH(QList<float>, out);
    QFETCH(int, n);
    QFETCH(QList<float>, expected);
    ProbeFilter filter;
    const QList<float> in{1, 2, 3};
    filter.Process(&in, &out, n);
    QCOMPARE(out, expected);
    QCOMPARE(in, (QList<float>{1, 2, 3}));
}

void tst_AbstractFilter::listInPlace_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<float>>("expected");
    QTest::newRow("whole list") << -1 << QList<float>{1001, 2002, 3003};
    QTest::newRow("first two") << 2 << QList<float>{1001, 2002, 3};
    QTest::newRow("none") << 0 << QList<float>{1, 2, 3};
    QTest::newRow("n beyond the list") << 5 << QList<float>{1001, 2002, 3003};
}

void tst_AbstractFilter::listInPlace()
{
    QFETCH(int, n);
    QFETCH(QList<float>, expected);
    ProbeFilter filter;
    QList<float> data{1, 2, 3};
    const QList<float> shared = data; // in place must not write through a shared copy
    // Copying a QList only shares its buffer, so data and shared are still one block here and
    // writing has to detach data first.
    filter.Process(&data, n);
    QCOMPARE(data, expected);
    QCOMPARE(shared, (QList<float>{1, 2, 3}));
}

void tst_AbstractFilter::arrays()
{
    ProbeFilter filter;
    const float src[3] = {1, 2, 3};
    float dst[3] = {0, 0, 0};
    filter.Process(src, dst, 3);
    QCOMPARE(QList<float>(dst, dst + 3), (QList<float>{1001, 2002, 3003}));

    float data[3] = {1, 2, 3};
    // Without this the numbering would go on from the three samples above and the first result
    // would be 4001.
    filter.Reset();
    filter.Process(data, 2);
    QCOMPARE(QList<float>(data, data + 3), (QList<float>{1001, 2002, 3}));
}

void tst_AbstractFilter::strideTouchesOnlyItsSamples()
{
    ProbeFilter filter;
    float data[6] = {0, 1, 2, 3, 4, 5};
    // Three samples, two floats apart: indexes 0, 2 and 4 become 1000 + 0, 2000 + 2 and 3000 + 4,
    // while 1, 3 and 5 keep their values.
    filter.Process(data, 3, 2);
    QCOMPARE(QList<float>(data, data + 6), (QList<float>{1000, 1, 2002, 3, 3004, 5}));
    QCOMPARE(filter.calls, 3);
}

void tst_AbstractFilter::newListAndSingleSample()
{
    ProbeFilter filter;
    QCOMPARE(filter.Process(QList<float>{5, 6}), (QList<float>{1005, 2006}));
    // Third sample seen by this filter, after the two of the list: 3000 + 7. The state must pass
    // between overloads.
    QCOMPARE(filter.Process(7.0f), 3007.0f);
    QVERIFY(filter.Process(QList<float>()).isEmpty());
}

void tst_AbstractFilter::buffersMatchPerSampleSteps_data()
{
    QTest::addColumn<Factory>("make");
    for (const auto &[name, make] : allFilters())
        QTest::newRow(name.constData()) << make;
}

void tst_AbstractFilter::buffersMatchPerSampleSteps()
{
    QFETCH(Factory, make);
    // Large and tiny sample-to-sample changes (both of the canceller's cases),
    // a NaN, and an ECG-sized offset.
    QList<float> in = signalfit::noise(3000, 5, 200.0);
    in += signalfit::noise(3000, 6, 0.5);
    // QList's += appends, so the input has 6000 samples and this index falls in the second,
    // tiny-change half. The NaN shows whether a buffer loop handles it, and the samples after it,
    // as single steps do.
    in[4000] = std::numeric_limits<float>::quiet_NaN();
    for (float &v : in)
        v += 500.0f;

    auto reference = make();
    QList<float> expected(in.size());
    for (qsizetype i = 0; i < in.size(); ++i)
        expected[i] = reference->Process(in[i]);

    // Whole list, then in uneven pieces through the other overloads.
    auto whole = make();
    // Compares bytes, not values: equal NaN patterns match, which == would refuse, and zeros of
    // opposite sign differ.
    QVERIFY(signalfit::bitIdentical(whole->Process(in), expected));

    auto pieces = make();
    QList<float> out = in;
    // The pieces cover 0-999 here, then 1000-1006 by pointer, 1007-1999 by stride and 2000-5999
    // from list to list. A gap or overlap would shift the filter's state and spoil all that
    // follows.
    pieces->Process(&out, 1000);
    pieces->Process(out.data() + 1000, 7);
    std::vector<float> strided(2 * 993);
    for (int i = 0; i < 993; ++i)
        strided[2 * i] = out[1007 + i];
    pieces->Process(strided.data(), 993, 2);
    for (int i = 0; i < 993; ++i)
        out[1007 + i] = strided[2 * i];
    // Nothing has written past index 1999 yet, so this part of out is still raw input.
    const QList<float> rest = out.mid(2000);
    QList<float> restOut;
    pieces->Process(&rest, &restOut, -1);
    out = out.mid(0, 2000) + restOut;
    QVERIFY(signalfit::bitIdentical(out, expected));
}

QTEST_APPLESS_MAIN(tst_AbstractFilter)
#include "tst_AbstractFilter.moc"
