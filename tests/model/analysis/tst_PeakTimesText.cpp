#include <QtTest>

#include "PeakTimesText.h"

#include <cstring>
#include <random>

class tst_PeakTimesText : public QObject
{
    Q_OBJECT
private slots:
    void everyTimeReadsBackExactly_data();
    void everyTimeReadsBackExactly();
    void writtenForm();
    void reading_data();
    void reading();
};

namespace {

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The time of every `stride`-th sample of a record, as the detector gives it.
QList<float> sampleTimes(double hours, float rate, int stride)
{
    QList<float> times;
    const float msPerSample = 1000.0f / rate;
    const qint64 count = qint64(hours * 3600.0 * rate);
    for (qint64 i = 0; i < count; i += stride)
        times.append(float(i) * msPerSample);
    return times;
}

} // namespace

void tst_PeakTimesText::everyTimeReadsBackExactly_data()
{
    QTest::addColumn<QList<float>>("times");
    QTest::newRow("3 h at 360 Hz") << sampleTimes(3.0, 360.0f, 97);
    QTest::newRow("24 h at 250 Hz") << sampleTimes(24.0, 250.0f, 211);
    QTest::newRow("30 days at 1000 Hz") << sampleTimes(24.0 * 30, 1000.0f, 99991);

    // Arbitrary floats from a microsecond to far beyond any record.
    std::mt19937 engine(42);
    std::uniform_real_distribution<double> exponent(-3.0, 10.0);
    QList<float> scattered;
    for (int i = 0; i < 20000; ++i)
        scattered.append(float(std::pow(10.0, exponent(engine))));
    QTest::newRow("scattered") << scattered;
    QTest::newRow("edited by hand") << QList<float>{0.0f, 0.001f, 800.0f, 1600.7f, 1234567.8f,
                                                    16777217.0f, 86399996.0f};
}

void tst_PeakTimesText::everyTimeReadsBackExactly()
{
    QFETCH(QList<float>, times);
    const QString text = PeakTimesText::format(times);
    QVERIFY(!text.contains(QLatin1Char('e')));
    const QList<float> back = PeakTimesText::parse(text);
    QCOMPARE(back.size(), times.size());
    for (qsizetype i = 0; i < times.size(); ++i) {
        if (!sameBits(back.at(i), times.at(i)))
            QFAIL(qPrintable(QString("%1 came back as %2 (written %3)")
                                 .arg(double(times.at(i)), 0, 'f', 6)
                                 .arg(double(back.at(i)), 0, 'f', 6)
                                 .arg(PeakTimesText::formatTime(times.at(i)))));
    }
}

void tst_PeakTimesText::writtenForm()
{
    // Plain decimals, no more digits than the float needs.
    QCOMPARE(PeakTimesText::format({123456.7f, 1234567.8f, 0.0f, 800.0f, 1600.75f}),
             QString("123456.7\n1234567.8\n0\n800\n1600.75"));
    QCOMPARE(PeakTimesText::format({}), QString());
    QCOMPARE(PeakTimesText::formatTime(86400000.0f), QString("86400000"));
}

void tst_PeakTimesText::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<float>>("times");
    QTest::newRow("six significant digits of older files")
        << "123457\n1.23457e+06\n2.5e+07" << QList<float>{123457.0f, 1234570.0f, 25000000.0f};
    QTest::newRow("a line that is no number is 0")
        << "1000\nx\n2000" << QList<float>{1000.0f, 0.0f, 2000.0f};
    QTest::newRow("empty lines dropped") << "\n\n5\n\n7.5\n" << QList<float>{5.0f, 7.5f};
    QTest::newRow("blanks around a number") << " 12.5 \n\t3\r" << QList<float>{12.5f, 3.0f};
    QTest::newRow("not finite") << "nan\ninf\n-inf\n1e999" << QList<float>{0.0f, 0.0f, 0.0f, 0.0f};
    QTest::newRow("trailing text") << "12ms\n1,5" << QList<float>{0.0f, 0.0f};
    QTest::newRow("empty") << "" << QList<float>{};
}

void tst_PeakTimesText::reading()
{
    QFETCH(QString, text);
    QFETCH(QList<float>, times);
    QCOMPARE(PeakTimesText::parse(text), times);
}

QTEST_GUILESS_MAIN(tst_PeakTimesText)
#include "tst_PeakTimesText.moc"
