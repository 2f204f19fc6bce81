/*
 * Feeds pulse intervals to a calculator, ends its periods by hand under a fake clock and checks
 * what the viewer attached to it shows. A finished period reaches the viewer's own text as
 * "max/min", and one with data also goes to its chart samples and, with the time of day, to its
 * history label. The clock has to be set before a period ends, since that time is part of the
 * expected line.
 */
#include <QtTest>

#include "FakeClock.h"
#include "PulseRangeCalculator.h"
#include "PulseRangeStatsViewer.h"
#include "PulseRangeViewer.h"

#include <QLabel>

namespace {

// One finished period whose shortest and longest intervals give these rates.
void period(PulseRangeCalculator &calculator, int maxBpm, int minBpm)
{
    if (minBpm > 0) {
        // The extra 0.4 keeps the rate off a whole number: 95 gives 60000 / 95.4, about 628.9 ms,
        // which turns back into 95.4 and reads 95 despite small float errors.
        calculator.addValue(60000.0f / (maxBpm + 0.4f));
        calculator.addValue(60000.0f / (minBpm + 0.4f));
    }
    // Called by name through the meta-object, so a renamed slot still compiles here and fails at
    // run time.
    QMetaObject::invokeMethod(&calculator, "finishPeriod");
}

} // namespace

class tst_PulseRangeViewer : public QObject
{
    Q_OBJECT
private slots:
    void oneRange()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(14, 5)).toMSecsSinceEpoch());
        PulseRangeCalculator calculator;
        PulseRangeViewer viewer(&calculator);
        QCOMPARE(viewer.text(), QStringLiteral("-/-"));
        QVERIFY(!viewer.showsRange());
        period(calculator, 95, 62);
        QCOMPARE(viewer.text(), QStringLiteral("95/62"));
        QVERIFY(viewer.showsRange());
        QCOMPARE(viewer.historyLabel()->text(), QStringLiteral("<i>14:05</i> 95/62<br/>"));
        QCOMPARE(viewer.chart()->samples().size(), 1);
        // A period without data shows no range, and leaves the list as it was.
        period(calculator, 0, 0);
        QCOMPARE(viewer.text(), QStringLiteral("-/-"));
        QVERIFY(!viewer.showsRange());
        QCOMPARE(viewer.chart()->samples().size(), 1);
    }

    void tenNewestNonZeroRanges()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)).toMSecsSinceEpoch());
        PulseRangeCalculator calculator;
        PulseRangeViewer viewer(&calculator);
        for (int i = 0; i < 12; ++i) {
            // The clock moves before the period ends, so the first range is stamped 09:01 and the
            // twelfth 09:12.
            clock.advance(60000);
            period(calculator, 100 + i, 50 + i);
            if (i % 4 == 1)
                period(calculator, 0, 0);
        }
        const QList<PulseRangeSample> shown = viewer.chart()->samples();
        QCOMPARE(shown.size(), 10);
        // Newest first: i = 11 gives 111/61. Ten places leave out i = 0 and 1, so the last is i =
        // 2 with 52.
        QCOMPARE(shown.first().max, 111);
        QCOMPARE(shown.first().min, 61);
        QCOMPARE(shown.last().min, 52);
        const QStringList lines = viewer.historyLabel()->text().split(QStringLiteral("<br/>"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.first(), QStringLiteral("<i>09:12</i> 111/61"));
        // Clearing the history empties the list and the chart at the next range.
        calculator.clear();
        period(calculator, 0, 0);
        QCOMPARE(viewer.historyLabel()->text(), QString());
        QVERIFY(viewer.chart()->samples().isEmpty());
    }

    void withoutCalculator()
    {
        PulseRangeViewer viewer(nullptr);
        QCOMPARE(viewer.text(), QString());
        QVERIFY(!viewer.historyLabel());
        viewer.updateHistory();
    }
};

QTEST_MAIN(tst_PulseRangeViewer)
#include "tst_PulseRangeViewer.moc"
