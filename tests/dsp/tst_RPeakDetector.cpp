/*
 * Checks which beats RPeakDetector reports for artificial pulse trains with known peak positions.
 * Each row lists the gaps between peaks in samples and the indexes of the peaks that should be
 * kept. The test builds the signal from the gaps and compares the detected positions with the kept
 * peaks.
 */
#include "PulseTrain.h"
#include "RPeakDetector.h"

#include <QTest>

class tst_RPeakDetector : public QObject
{
    Q_OBJECT
private slots:
    void pulseTrains_data();
    void pulseTrains();
    void tooFewSamples();
};

void tst_RPeakDetector::pulseTrains_data()
{
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("polarity");
    QTest::addColumn<QList<int>>("keptBeats"); // indexes into the apex list

    // Twelve gaps separate thirteen peaks, numbered 0 to 12. Peak 0 has no gap before it and is
    // never expected in the results.
    const QList<int> even(12, 100);
    QList<int> all;
    for (int k = 1; k <= 12; ++k)
        all.append(k);
    QTest::newRow("every 100 samples: all but the first") << even << 1000.0f << 1.0f << all;
    // The gap limits are counts of samples, so 100 samples pass at 4000 Hz just as they do at 1000
    // Hz.
    QTest::newRow("the counts do not scale with the rate") << even << 4000.0f << 1.0f << all;
    QTest::newRow("every 80 samples: none") << QList<int>(12, 80) << 1000.0f << 1.0f << QList<int>();
    QTest::newRow("every 210 samples: none") << QList<int>(12, 210) << 1000.0f << 1.0f << QList<int>();
    // Both gaps lie just inside the limits. The limits themselves are excluded, as the row with
    // 210 shows for the upper one.
    QTest::newRow("every 91 and 209 samples") << QList<int>{91, 209, 91, 209} << 1000.0f << 1.0f
                                              << QList<int>{1, 2, 3, 4};
    // A beat after a gap outside (90, 210) is dropped; the next one is judged
    // against it, not against the last kept beat.
    QTest::newRow("a long pause drops one beat") << QList<int>{100, 100, 300, 100, 100} << 1000.0f
                                                 << 1.0f << QList<int>{1, 2, 4, 5};
    QTest::newRow("downward pulses with polarity -1") << even << 1000.0f << -1.0f << all;
}

void tst_RPeakDetector::pulseTrains()
{
    QFETCH(QList<int>, gaps);
    QFETCH(float, rate);
    QFETCH(float, polarity);
    QFETCH(QList<int>, keptBeats);

    const QList<int> apexes = pulsetrain::apexes(150, gaps);
    // A negative polarity turns the pulses upside down, and the detector gets the same polarity to
    // compensate.
    const QList<float> samples = pulsetrain::make(apexes, apexes.last() + 150, 1000.0f * polarity);
    QList<int> expected;
    for (int k : keptBeats)
        expected.append(apexes[k] + 1); // the first sample after the maximum
    QCOMPARE(RPeakDetector::detect(samples, rate, 30, polarity), expected);
}

void tst_RPeakDetector::tooFewSamples()
{
    QVERIFY(RPeakDetector::detect({}, 250.0f, 30, 1.0f).isEmpty());
    // A single sample has no neighbour to compare with, so no maximum can be found.
    QVERIFY(RPeakDetector::detect({5.0f}, 250.0f, 30, 1.0f).isEmpty());
}

QTEST_APPLESS_MAIN(tst_RPeakDetector)
#include "tst_RPeakDetector.moc"
