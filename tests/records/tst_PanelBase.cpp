/*
 * Checks the shared base of the panels through a minimal derived panel that counts hook calls and
 * keeps the colours it sees while painting. Each test builds its own panel, drives it through the
 * setters, the theme selector or the report renderer, and then reads the counters, the colours or
 * the pixels of an image. The theme belongs to the StyleHelper singleton, so one selected in a
 * test stays in force for those after it; the colour test therefore selects its theme before
 * comparing.
 */
#include <QtTest>

#include "BaseDataSequenceWidget.h"
#include "ElidedLabel.h"
#include "support/PanelTestSupport.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"

#include <QPainter>

namespace {

// A panel that counts the hooks the base calls and remembers the colours it
// was asked to paint the report with.
class ProbePanel : public BaseDataSequenceWidget
{
public:
    using BaseDataSequenceWidget::BaseDataSequenceWidget;
    QString getTitle() const override { return QStringLiteral("Probe"); }

    int fontChanges = 0;
    int dimensionChanges = 0;
    int refreshes = 0;
    BaseDataSequenceWidget::Colours reportColours;
    QRect reportTitleRegion;

protected:
    void fontChanged() override { ++fontChanges; }
    void onDimensionChanged() override { ++dimensionChanges; }
    void onExperimentChanged() override
    {
        // Held in connections, so the link goes when the experiment is replaced; with no
        // experiment there is no sender to connect.
        if (m_experiment)
            connections << connect(m_experiment, &Experiment::statsUpdated, this, [this] { ++refreshes; });
    }
    void paintReport(QPainter *painter) override
    {
        // Taken during the paint, as the print colours hold only while renderForReport runs.
        reportColours = colours();
        painter->fillRect(QRect(0, 0, 10, 10), m_backgroundBrush);
    }
};

} // namespace

// The base of the HRV panels: hooks, unit text, connections to the analysis
// and the print colours of the report.
class tst_PanelBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationLook());
    }

    void fontSizeChangesOnlyOnANewSize()
    {
        ProbePanel panel;
        QCOMPARE(panel.getFont().family(), QStringLiteral("Roboto Condensed"));
        QCOMPARE(panel.getFont().pointSize(), 10);
        const int before = panel.fontChanges;
        // Neither a negative size nor the size already in force may reach the hook.
        panel.setFontSize(-1);
        panel.setFontSize(10);
        QCOMPARE(panel.fontChanges, before);
        // The fraction is dropped, not rounded: 12.7 gives 12 points and one hook call.
        panel.setFontSize(12.7f);
        QCOMPARE(panel.fontChanges, before + 1);
        QCOMPARE(panel.getFont().pointSize(), 12);
        QCOMPARE(panel.getFontMetrics().height(), QFontMetrics(panel.getFont()).height());
    }

    void unitTextFollowsAChangedUnitOnly()
    {
        ProbePanel panel;
        QCOMPARE(panel.unitText(), QStringLiteral("BPM"));
        // BPM is the unit a new panel starts with, so this must not count as a change.
        panel.setDimension(KavrolinthCommon::BPM);
        QCOMPARE(panel.dimensionChanges, 0);
        panel.setDimension(KavrolinthCommon::MS);
        QCOMPARE(panel.dimensionChanges, 1);
        QCOMPARE(panel.unitText(), QStringLiteral("MS"));
    }

    void repeatedExperimentKeepsOneSetOfConnections()
    {
        ProbePanel panel;
        auto experiment = kavtest::bareExperiment();
        // Were a connection added at each call, the single emit below would count 3 instead of 1.
        for (int i = 0; i < 3; ++i)
            panel.setExperiment(experiment.get());
        emit experiment->statsUpdated();
        QCOMPARE(panel.refreshes, 1);

        auto other = kavtest::bareExperiment();
        panel.setExperiment(other.get());
        // The replaced experiment still exists and emits, but the count must stay at 1.
        emit experiment->statsUpdated();
        QCOMPARE(panel.refreshes, 1);
        panel.setExperiment(nullptr);
        emit other->statsUpdated();
        QCOMPARE(panel.refreshes, 1);
    }

    void themeRecoloursAndReportRestores()
    {
        ProbePanel panel;
        StyleHelper::Instance()->selectTheme(QStringLiteral("dark"));
        const BaseDataSequenceWidget::Colours dark{kavtest::themeColour("--n-grid-line"), kavtest::themeColour("--n-grid-sub-line"),
                                                   kavtest::themeColour("--n-text"),      kavtest::themeColour("--n-sub-text"),
                                                   kavtest::themeColour("--n-bg"),        QColor("#CC4444")};
        QCOMPARE(panel.colours(), dark);

        QImage page(600, 800, QImage::Format_ARGB32);
        // Starting transparent, the page can only be white at (5, 5) through the probe's 10 by 10
        // fill.
        page.fill(Qt::transparent);
        QPainter painter(&page);
        panel.renderForReport(&painter);
        painter.end();
        const BaseDataSequenceWidget::Colours print{QColor(Qt::black), QColor("#CCCCCC"), QColor(Qt::black),
                                                    QColor(Qt::black), QColor(Qt::white), QColor("#CC4444")};
        QCOMPARE(panel.reportColours, print);
        QCOMPARE(page.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(panel.colours(), dark);

        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        QCOMPARE(panel.colours().background, kavtest::themeColour("--n-bg"));
        QCOMPARE(panel.colours().accent, QColor("#CC4444"));
    }

    void reportFontAndTitle()
    {
        ProbePanel panel;
        QImage page(600, 800, QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        panel.renderForReport(&painter);
        QCOMPARE(painter.font().pixelSize(), 10);
        // The title sits in the margin band above the region's top edge.
        painter.translate(100, 100);
        panel.drawReportTitle(&painter, QRect(0, 0, 200, 50), FontableWidget::textOptionTopCenter());
        painter.end();
        // The band runs from y 60 to 159, on both sides of the region's top edge at 100, so a
        // title drawn inside the region would be found and fail.
        const QRect ink = kavtest::inkBounds(page, QRect(0, 60, 600, 100), Qt::white);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.top() >= 80 && ink.bottom() < 100, qPrintable(QStringLiteral("%1..%2").arg(ink.top()).arg(ink.bottom())));
        // The region spans 200 px from x 100, which puts its centre at 200.
        QVERIFY(qAbs(ink.center().x() - 200) <= 3);
    }

    void titleShownOnShow()
    {
        ProbePanel panel;
        QVERIFY(panel.titleLabel()->text().isEmpty());
        panel.show();
        QCOMPARE(panel.titleLabel()->text(), QStringLiteral("Probe"));
        QCOMPARE(panel.titleLabel()->objectName(), QStringLiteral("subtext"));
    }
};

QTEST_MAIN(tst_PanelBase)
#include "tst_PanelBase.moc"
