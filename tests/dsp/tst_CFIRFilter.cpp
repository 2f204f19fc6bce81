/*
 * Checks a filter built from second-order sections that works as a low-pass, or as a high-pass
 * when type 1 is combined with the mirror flag. Measured gains are compared with the magnitudes
 * SignalFit computes for the same cut-off and order. Further tests cover odd orders, settings that
 * must return the input bit for bit, and Reset, which must not disturb the running state.
 */
#include <QtTest>

#include "CFIRFilter.h"
#include "SignalFit.h"

class tst_CFIRFilter : public QObject
{
    Q_OBJECT
private slots:
    void response_data();
    void response();
    void mirroredHighPassBlocksConstant();
    void oddOrderLosesHalfSection();
    void passThrough_data();
    void passThrough();
    void resetKeepsState();
};

void tst_CFIRFilter::response_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("fc");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<double>("f");
    QTest::addColumn<bool>("highPass");

    QTest::newRow("low-pass 40 at cut-off") << 0 << 40.0f << 2 << 0 << 40.0 << false;
    QTest::newRow("low-pass 40 stop band") << 0 << 40.0f << 2 << 0 << 100.0 << false;
    QTest::newRow("low-pass 40 order 6") << 0 << 40.0f << 6 << 0 << 50.0 << false;
    QTest::newRow("high-pass 0.5 passes mains") << 1 << 0.5f << 2 << 1 << 50.0 << true;
    QTest::newRow("high-pass 0.5 at cut-off") << 1 << 0.5f << 2 << 1 << 0.5 << true;
    QTest::newRow("high-pass 10 order 4") << 1 << 10.0f << 4 << 1 << 5.0 << true;
    // The high-pass needs both type 1 and the mirror flag; either one missing, as in this row and
    // the next, gives a low-pass.
    QTest::newRow("type 1 without mirror is a low-pass") << 1 << 0.5f << 2 << 0 << 2.0 << false;
    QTest::newRow("type 2 is a low-pass") << 2 << 20.0f << 2 << 1 << 20.0 << false;
}

void tst_CFIRFilter::response()
{
    QFETCH(int, type);
    QFETCH(float, fc);
    QFETCH(int, order);
    QFETCH(int, mirror);
    QFETCH(double, f);
    QFETCH(bool, highPass);
    const double fs = 250.0;
    CFIRFilter filter(type, fc, order, float(fs), mirror);
    // Sections come in pairs of orders, so the integer division drops an odd one: order 3 counts
    // as 2.
    const int n = 2 * (order / 2);
    const double expected = highPass ? signalfit::highPassMagnitude(f, fc, fs, n)
                                     : signalfit::lowPassMagnitude(f, fc, fs, n);
    const double measured = signalfit::measuredGain(filter, f, fs);
    // The fixed part of the tolerance matters in the stop band, where the expected gain is close
    // to 0 and a relative part alone would allow almost nothing.
    QVERIFY2(std::fabs(measured - expected) < 1e-4 + 1e-4 * expected,
             qPrintable(QStringLiteral("measured %1, expected %2").arg(measured).arg(expected)));
}

void tst_CFIRFilter::mirroredHighPassBlocksConstant()
{
    CFIRFilter filter(1, 0.5f, 2, 250.0f, 1);
    // The mirrored high-pass reports the cut-off of the low-pass behind it, fs / 2 - fc = 125 -
    // 0.5 = 124.5.
    QCOMPARE(filter.fc(), 124.5f);
    const QList<float> out = filter.Process(QList<float>(5000, 100.0f));
    // Judged on the last sample, 20 s in, because the filter first answers the jump from 0 to 100.
    QVERIFY(std::fabs(out.last()) < 1e-3);
}

void tst_CFIRFilter::oddOrderLosesHalfSection()
{
    CFIRFilter three(0, 40.0f, 3, 250.0f, 0);
    CFIRFilter two(0, 40.0f, 2, 250.0f, 0);
    QCOMPARE(three.sectionCount(), 1);
    const QList<float> in = signalfit::noise(1000);
    QVERIFY(signalfit::bitIdentical(three.Process(in), two.Process(in)));
}

void tst_CFIRFilter::passThrough_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("fc");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("mirror");
    QTest::newRow("below 0.01 Hz") << 0 << 0.005f << 2 << 0;
    QTest::newRow("at fs/2") << 0 << 125.0f << 2 << 0;
    QTest::newRow("high-pass above fs/2") << 1 << 200.0f << 2 << 1;
    // Comparisons with NaN are false, so a range check that looks just for values too low or too
    // high would let it through.
    QTest::newRow("NaN") << 0 << std::numeric_limits<float>::quiet_NaN() << 2 << 0;
    // 1 / 2 is 0 in integers, which leaves nothing to filter with.
    QTest::newRow("order 1 has no section") << 0 << 40.0f << 1 << 0;
    QTest::newRow("order 0") << 0 << 40.0f << 0 << 0;
    QTest::newRow("negative order") << 1 << 0.5f << -4 << 1;
}

void tst_CFIRFilter::passThrough()
{
    QFETCH(int, type);
    QFETCH(float, fc);
    QFETCH(int, order);
    QFETCH(int, mirror);
    CFIRFilter filter(type, fc, order, 250.0f, mirror);
    const QList<float> in = signalfit::noise(500);
    QVERIFY(signalfit::bitIdentical(filter.Process(in), in));
}

void tst_CFIRFilter::resetKeepsState()
{
    const QList<float> in = signalfit::noise(600);
    const QList<float> head = in.mid(0, 300), tail = in.mid(300);
    // Order 4 gives two sections with state. One period of 0.5 Hz is 500 samples, so after a head
    // of 300 a cleared state would show clearly in the tail.
    CFIRFilter plain(1, 0.5f, 4, 250.0f, 1), reset(1, 0.5f, 4, 250.0f, 1);
    plain.Process(head);
    reset.Process(head);
    reset.Reset();
    QVERIFY(signalfit::bitIdentical(reset.Process(tail), plain.Process(tail)));
}

QTEST_APPLESS_MAIN(tst_CFIRFilter)
#include "tst_CFIRFilter.moc"
