#include <QtTest>

#include "PulseRangeCalculator.h"
#include "PulseRangeLayout.h"
#include "PulseRangeStatsViewer.h"
#include "support/PanelTestSupport.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace P = PulseRangeLayout;

namespace {

QList<PulseRangeSample> samples(std::initializer_list<std::pair<int, int>> maxMin)
{
    QList<PulseRangeSample> list;
    for (auto [max, min] : maxMin) {
        PulseRangeSample sample;
        sample.max = max;
        sample.min = min;
        list.append(sample);
    }
    return list;
}

} // namespace

// The pulse-range panel: the scale and grid, bars and their values, the
// tooltip, the reload after a rewrite of the analysis file, and a file that
// cannot be written.
class tst_PulseRangeStatsViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationLook());
    }

    void scaleAndGrid()
    {
        QCOMPARE(P::topValue(samples({{95, 60}, {130, 70}})), 130);
        QCOMPARE(P::topValue(samples({{95, 60}, {131, 70}})), 140);
        QCOMPARE(P::topValue(samples({{65, 50}, {40, 30}})), 70);
        QCOMPARE(P::topValue({}), 70);
        // 10 per step until a label line fits between two lines.
        QCOMPARE(P::valueStep(2.0, 16), 10);
        QCOMPARE(P::valueStep(1.0, 16), 20);
        QCOMPARE(P::valueStep(0.3, 16), 80);
        QCOMPARE(P::valueStep(0.0, 16), 0);
        QCOMPARE(P::barWidth(P::barStep(400, 30, 2)), 30);  // capped at the axis width + 2
        QCOMPARE(P::barWidth(P::barStep(400, 30, 200)), 1);
        QCOMPARE(P::barWidth(3.5), 3);
    }

    void toolTipTable()
    {
        QCOMPARE(P::toolTip(samples({{95, 60}, {88, 55}})),
                 QStringLiteral("<table cellpadding=\"1\"><tr><td style=\"text-align: right\">95</td><td>/</td><td>60</td></tr>"
                                "<tr><td style=\"text-align: right\">88</td><td>/</td><td>55</td></tr></table>"));
        QVERIFY(P::toolTip({}).isEmpty());
    }

    void barsAndValues()
    {
        PulseRangeStatsViewer panel;
        panel.resize(240, 232);
        panel.setSamples(samples({{120, 60}, {80, 80}}));
        const QImage image = kavtest::paintedImage(&panel);
        const QColor maxFill("#CC3300");
        const QColor minFill("#881144");
        QVERIFY(!kavtest::colourBounds(image, maxFill).isEmpty());
        QVERIFY(!kavtest::colourBounds(image, minFill).isEmpty());
        // The second period's maximum equals its minimum: its value is
        // written above the bar in the maximum's outline colour.
        // Bars 28 px apart from the axis column: the second starts past x 54.
        const QRect second = kavtest::colourBounds(image, minFill, 0, QRect(56, 0, 100, image.height()));
        QVERIFY(!second.isEmpty());
        const QRect above(second.left(), 0, second.width(), second.top() - 1);
        QVERIFY(!kavtest::colourBounds(image, QColor("#A32900"), 60, above).isEmpty());

        // Many periods: narrow bars, no values and no period numbers.
        QList<PulseRangeSample> many;
        for (int i = 0; i < 100; ++i)
            many += samples({{100, 60}});
        panel.setSamples(many);
        const QImage narrow = kavtest::paintedImage(&panel);
        const int axisBottom = kavtest::colourBounds(narrow, minFill).bottom();
        QVERIFY(kavtest::inkBounds(narrow, QRect(40, axisBottom + 2, 200, 232 - axisBottom - 2), Qt::white, 100).isEmpty());
    }

    void reloadAfterRecalculation()
    {
        QTemporaryDir dir;
        auto experiment = std::make_unique<Experiment>(dir.filePath("rec.edf"), false);
        kavtest::setIntervals(*experiment, QList<int>(150, 800));
        PulseRangeStatsViewer panel;
        PulseRangeStatsViewer::enableRecalcMenu(&panel);
        QCOMPARE(panel.contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!PulseRangeStatsViewer::recalcMenu(&panel)); // no analysis, no menu
        panel.setExperiment(experiment.get());
        QCOMPARE(panel.samples().size(), 2);
        QCOMPARE(panel.samples().at(0).max, 75);
        QVERIFY(panel.failure().isEmpty());
        QVERIFY(panel.toolTip().contains("75"));

        experiment->rrMarked = QList<int>(40, 1000);
        std::unique_ptr<QMenu> menu(PulseRangeStatsViewer::recalcMenu(&panel));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        kavtest::deliverQueued();
        QCOMPARE(panel.samples().size(), 1);
        QCOMPARE(panel.samples().at(0).max, 60);
    }

    void fileThatCannotBeWrittenIsTriedOnce()
    {
        QTemporaryDir dir;
        // A "folder" that is a file cannot take the file, for root too.
        QVERIFY(kavtest::writeFileContent(dir.filePath("gone"), "not a folder"));
        auto experiment = std::make_unique<Experiment>(dir.filePath("gone/rec.edf"), false);
        kavtest::setIntervals(*experiment, QList<int>(150, 800));
        QSignalSpy calculated(experiment.get(), &Experiment::pulseRangeCalculated);
        PulseRangeStatsViewer panel;
        panel.setExperiment(experiment.get());
        kavtest::deliverQueued(6);
        QCOMPARE(calculated.count(), 1);
        QVERIFY(panel.samples().isEmpty());
        QVERIFY(panel.failure().contains("rec-bp.csv.settings"));
        QCOMPARE(panel.toolTip(), panel.failure());
        panel.resize(240, 200);
        const QImage image = kavtest::paintedImage(&panel);
        QVERIFY(!kavtest::colourBounds(image, QColor("#999999"), 30).isEmpty());
    }

    void titleFollowsTheBloodPressureMode()
    {
        PulseRangeStatsViewer panel;
        PulseRangeCalculator::bloodPressureMode = true;
        panel.show();
        const QString pressure = panel.getTitle();
        panel.hide();
        PulseRangeCalculator::bloodPressureMode = false;
        panel.show();
        QVERIFY(pressure != panel.getTitle());
        QCOMPARE(panel.getTitle(), QCoreApplication::translate("PulseRangeStatsViewer", "Pulse range"));
    }
};

QTEST_MAIN(tst_PulseRangeStatsViewer)
#include "tst_PulseRangeStatsViewer.moc"
