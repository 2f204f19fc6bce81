/*
 * Checks the table of ECG samples that EcgBeatTable builds from a sampling rate, a heart rate and
 * a variability factor: one beat template laid down again for each beat and padded with zeros to
 * that beat's own length. Each test builds its own table, so no state passes between them. A test
 * with a _data partner runs once per row, and its QFETCH names and types have to match the columns
 * declared there.
 */
#include <QtTest>

#include "EcgBeatTable.h"

#include <algorithm>

class tst_EcgBeatTable : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAt125Hz()
    {
        EcgBeatTable table;
        table.build(125.0, 60.0, 1.1);
        QVERIFY(table.isBuiltFor(125.0, 60.0, 1.1));
        // 125 / 1.1 is 113.6. The template rounds down to 113 and beat 30 rounds up to 114, so
        // even the shortest beat holds the whole template.
        QCOMPARE(table.templateLength(), 113);
        QCOMPARE(table.beatLength(0), 125);
        QCOMPARE(table.beatLength(30), 114);
        QCOMPARE(table.size(), 7187);
        int sum = 0;
        for (int n = 0; n < EcgBeatTable::kBeats; ++n)
            sum += table.beatLength(n);
        QCOMPARE(sum, table.size());

        // Segments of 17, 11, 2, 2, 3, 2, 14, 17, 11 and 34 samples: the R
        // peak opens the fifth, at 17 + 11 + 2 + 2.
        int peak = 0;
        for (int i = 1; i < table.templateLength(); ++i)
            if (table.value(i) > table.value(peak))
                peak = i;
        QCOMPARE(peak, 32);
        QCOMPARE(table.value(32), 1.0f);
        QCOMPARE(table.value(0), 0.0f);                   // P wave starts at 0
        QCOMPARE(table.value(28), 0.0f);                  // Q starts at 0 ...
        QCOMPARE(table.value(30), -0.1f);                 // ... the upstroke at -0.1
        QCOMPARE(table.value(35), -0.4f);                 // S starts at -0.4
        // A raised cosine over 17 samples gives 0.05 * (1 - cos(2 pi * 8 / 17)) = 0.09915; its top
        // of 0.1 would lie between samples 8 and 9.
        QVERIFY(qAbs(table.value(8) - 0.09915f) < 1e-5f); // near the top of the P wave
        QVERIFY(qAbs(table.value(68) - 0.2f) < 1e-6f);    // top of the T wave
        // Beat 0 pads the template with zeros up to 125 samples; beat 1
        // starts with the template again.
        for (int i = table.templateLength(); i < 125; ++i)
            QCOMPARE(table.value(i), 0.0f);
        QCOMPARE(table.value(125 + 32), 1.0f);
    }

    void beatLengthsSwing_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<double>("hrv");
        QTest::addColumn<int>("longest");
        QTest::addColumn<int>("shortest");

        QTest::newRow("factor 1: equal beats") << 250.0 << 60.0 << 1.0 << 250 << 250;
        QTest::newRow("below 1 acts as 1") << 250.0 << 60.0 << 0.5 << 250 << 250;
        QTest::newRow("factor 2") << 500.0 << 120.0 << 2.0 << 250 << 125;
        QTest::newRow("above 2 acts as 2") << 500.0 << 120.0 << 7.0 << 250 << 125;
        // 60 * 1000 / 75 = 800 samples for the longest beat, and 800 / 1.5 = 533.3 rounds down to
        // 533 for the template.
        QTest::newRow("1000 Hz, 75 bpm, 1.5") << 1000.0 << 75.0 << 1.5 << 800 << 533;
    }

    void beatLengthsSwing()
    {
        QFETCH(double, rate);
        QFETCH(double, bpm);
        QFETCH(double, hrv);
        QFETCH(int, longest);
        QFETCH(int, shortest);

        EcgBeatTable table;
        table.build(rate, bpm, hrv);
        QCOMPARE(table.beatLength(0), longest);
        QCOMPARE(table.templateLength(), shortest);
        // Rounding up for the beat and down for the template may differ by one sample: 534 against
        // 533 in the 1000 Hz row.
        QVERIFY(table.beatLength(30) - shortest <= 1);
        // Starts at 1 because the mirror of beat 0 would be index kBeats, one past the last beat.
        for (int n = 1; n < EcgBeatTable::kBeats; ++n) {
            // Mirrored around beat 30, never shorter than the template.
            QCOMPARE(table.beatLength(n), table.beatLength(EcgBeatTable::kBeats - n));
            QVERIFY(table.beatLength(n) >= shortest);
        }
    }

    void nothingToBuild_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("bpm");

        QTest::newRow("rate 0") << 0.0 << 60.0;
        QTest::newRow("bpm 0") << 125.0 << 0.0;
        // NaN compares false with everything, so a plain "rate <= 0" test alone would let it
        // through.
        QTest::newRow("rate not a number") << qQNaN() << 60.0;
    }

    void nothingToBuild()
    {
        QFETCH(double, rate);
        QFETCH(double, bpm);

        EcgBeatTable table;
        table.build(rate, bpm, 1.1);
        QVERIFY(table.isEmpty());
        QCOMPARE(table.size(), 0);
    }

    void remembersWhatItWasBuiltFor()
    {
        EcgBeatTable table;
        // A table that was never built matches no parameters, not even zeros.
        QVERIFY(!table.isBuiltFor(0.0, 0.0, 0.0));
        table.build(125.0, 60.0, 1.1);
        QVERIFY(!table.isBuiltFor(250.0, 60.0, 1.1));
        QVERIFY(!table.isBuiltFor(125.0, 61.0, 1.1));
        QVERIFY(!table.isBuiltFor(125.0, 60.0, 1.2));
    }
};

QTEST_GUILESS_MAIN(tst_EcgBeatTable)
#include "tst_EcgBeatTable.moc"
