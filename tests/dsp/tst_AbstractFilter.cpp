#include <QtTest>

#include "AbstractFilter.h"

namespace {

// Output = 1000*call number + input, so every result shows which sample the
// filter saw and in what order.
class ProbeFilter : public AbstractFilter
{
public:
    ProbeFilter() : AbstractFilter(FiniteResponse, QStringLiteral("Probe")) {}
    void Reset() override { calls = 0; }
    int calls = 0;

protected:
    float InternalProcess(float x) override { return float(1000 * ++calls) + x; }
};

} // namespace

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
};

void tst_AbstractFilter::listIntoList_data()
{
    QTest::addColumn<QList<float>>("out");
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
    filter.Reset();
    filter.Process(data, 2);
    QCOMPARE(QList<float>(data, data + 3), (QList<float>{1001, 2002, 3}));
}

void tst_AbstractFilter::strideTouchesOnlyItsSamples()
{
    ProbeFilter filter;
    float data[6] = {0, 1, 2, 3, 4, 5};
    filter.Process(data, 3, 2);
    QCOMPARE(QList<float>(data, data + 6), (QList<float>{1000, 1, 2002, 3, 3004, 5}));
    QCOMPARE(filter.calls, 3);
}

void tst_AbstractFilter::newListAndSingleSample()
{
    ProbeFilter filter;
    QCOMPARE(filter.Process(QList<float>{5, 6}), (QList<float>{1005, 2006}));
    QCOMPARE(filter.Process(7.0f), 3007.0f);
    QVERIFY(filter.Process(QList<float>()).isEmpty());
}

QTEST_APPLESS_MAIN(tst_AbstractFilter)
#include "tst_AbstractFilter.moc"
