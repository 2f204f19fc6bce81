/*
 * Checks the filter chain of DataFilterTool::process, which takes samples, their rate and the
 * low-pass, high-pass and notch frequencies. Some tests compare bit for bit, against the input or
 * against the same filters run by hand; others feed a constant or a sine and measure what remains.
 * Storage is covered too: which lists may be overwritten and which must stay as they were.
 */
#include <QtTest>

#include "ButterworthFilter.h"
#include "DataFilterTool.h"
#include "NotchFilter.h"
#include "SignalFit.h"

class tst_DataFilterTool : public QObject
{
    Q_OBJECT
private slots:
    void stagesOffGiveACopy_data();
    void stagesOffGiveACopy();
    void emptyInput();
    void chainOrderIsNotchLowPassHighPass();
    void highPassRemovesBaseline();
    void notchRemovesMains_data();
    void notchRemovesMains();
};

void tst_DataFilterTool::stagesOffGiveACopy_data()
{
    QTest::addColumn<float>("lp");
    QTest::addColumn<float>("hp");
    QTest::addColumn<float>("notch");
    QTest::newRow("all 0") << 0.0f << 0.0f << 0.0f;
    // A negative frequency switches its stage off just as 0 does.
    QTest::newRow("all negative") << -40.0f << -0.5f << -50.0f;
}

void tst_DataFilterTool::stagesOffGiveACopy()
{
    QFETCH(float, lp);
    QFETCH(float, hp);
    QFETCH(float, notch);
    const QList<float> data = signalfit::noise(1000);
    QVERIFY(signalfit::bitIdentical(DataFilterTool::process(data, 250.0, lp, hp, notch), data));
}

void tst_DataFilterTool::emptyInput()
{
    QVERIFY(DataFilterTool::process(QList<float>(), 250.0, 40.0f, 0.5f, 50.0f).isEmpty());
}

void tst_DataFilterTool::chainOrderIsNotchLowPassHighPass()
{
    const QList<float> data = signalfit::noise(3000);
    const QList<float> before = data;
    const QList<float> result = DataFilterTool::process(data, 360.0, 35.0f, 0.7f, 60.0f);
    QVERIFY(signalfit::bitIdentical(data, before));

    NotchFilter notch(360.0f, 60.0f, 1.0f);
    ButterworthFilter low(AbstractFilter::LowPass, 4, 360.0f, 35.0f, 35.0f);
    ButterworthFilter high(AbstractFilter::HighPass, 4, 360.0f, 0.7f, 0.7f);
    // Read from the inside out: notch, low-pass, high-pass. In exact arithmetic the order of such
    // linear filters would not matter; rounding can tell them apart, hence the comparison of bits.
    const QList<float> expected = high.Process(low.Process(notch.Process(data)));
    QVERIFY(signalfit::bitIdentical(result, expected));

    // A list handed over is filtered in its own storage, to the same values;
    // one still shared with another list leaves that list alone.
    QList<float> own = before;
    // Until here the list shares its storage with the other copies; without the detach, filtering
    // in place would have to copy first and the pointer check below would fail.
    own.detach();
    const float *storage = own.constData();
    const QList<float> inPlace = DataFilterTool::process(std::move(own), 360.0, 35.0f, 0.7f, 60.0f);
    QCOMPARE(inPlace.constData(), storage);
    QVERIFY(signalfit::bitIdentical(inPlace, expected));
    // Moving this list does not make it the sole owner, as data still holds the same storage.
    QList<float> shared = data;
    QVERIFY(signalfit::bitIdentical(
        DataFilterTool::process(std::move(shared), 360.0, 35.0f, 0.7f, 60.0f), expected));
    QVERIFY(signalfit::bitIdentical(data, before));
}

void tst_DataFilterTool::highPassRemovesBaseline()
{
    // A constant is pure baseline: 5000 samples at 250 Hz give the high-pass 20 s to settle.
    const QList<float> data(5000, 200.0f);
    const QList<float> out = DataFilterTool::process(data, 250.0, 0.0f, 0.5f, 0.0f);
    QCOMPARE(out.size(), data.size());
    QVERIFY(std::fabs(out.first()) > 100.0f); // the transient starts at the step
    QVERIFY(std::fabs(out.last()) < 0.01f);
}

void tst_DataFilterTool::notchRemovesMains_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("minGain");
    QTest::addColumn<double>("maxGain");
    QTest::newRow("mains") << 50.0 << 0.0 << 1e-3;
    QTest::newRow("ECG band") << 10.0 << 0.995 << 1.005;
}

void tst_DataFilterTool::notchRemovesMains()
{
    QFETCH(double, f);
    QFETCH(double, minGain);
    QFETCH(double, maxGain);
    const QList<float> out = DataFilterTool::process(signalfit::sine(f, 250.0, 5000, 100.0), 250.0, 0.0f, 0.0f, 50.0f);
    // The angular frequency is in radians per sample, about 1.257 for 50 Hz at 250 Hz; dividing by
    // the input's 100 turns the amplitude into a gain.
    const double gain = signalfit::sineAmplitude(out, 3000, 2.0 * M_PI * f / 250.0) / 100.0;
    QVERIFY2(gain >= minGain && gain <= maxGain, qPrintable(QString::number(gain)));
}

QTEST_APPLESS_MAIN(tst_DataFilterTool)
#include "tst_DataFilterTool.moc"
