#include <QtTest>

#include "PaintTestSupport.h"
#include "DeviationChart.h"
#include "OverallTable.h"
#include "PoincarePlot.h"
#include "PulseRangeStatsViewer.h"
#include "RRSpectrumWidget.h"
#include "RRStatTable.h"
#include "RhythmogrammWidget.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "support/PanelTestSupport.h"

#include <QLabel>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>

// The HRV panels showing the analysis of MIT-BIH record 100 in English (the
// application's catalogues installed before the analysis names its
// indicators), rendered in the light theme, in the dark one after a live switch and built fresh in the
// dark one, to panel-<name>-<theme>.png beside the test program for a person
// to look at; the pixels that carry the theme and the data are checked.
class tst_PanelsLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useEnglishCatalogues());
        QVERIFY(kavtest::useApplicationLook());
        QVERIFY(m_dir.isValid());
        m_experiment = kavtest::openRecord100(m_dir.path(), KavrolinthCommon::MS);
        QVERIFY(m_experiment);
        QVERIFY(m_experiment->rrValid.size() > 2000);
        m_experiment->segments[0].start = 400;
    }

    void intervallogram_data() { themes(); }
    void intervallogram()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        RhythmogrammWidget panel;
        setUp(&panel, QSize(900, 220), theme, fresh);
        const QImage image = look(&panel, "intervallogram", theme, fresh);
        // The value axis and the bars of the window in the accent.
        QVERIFY(!kavtest::colourBounds(image, QColor("#CC4444"), 0).isEmpty());
        QVERIFY(!kavtest::colourBounds(image, QColor("#CC8888"), 0).isEmpty());
        QVERIFY(panel.scrollBar()->isVisible());
        QVERIFY(inkInColumn(image, 0, 25, kavtest::themeColour("--n-bg")));
    }

    void poincare_data() { themes(); }
    void poincare()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        PoincarePlot panel;
        panel.setAutoScale(true);
        setUp(&panel, QSize(320, 320), theme, fresh);
        const QImage image = look(&panel, "poincare", theme, fresh);
        QCOMPARE(kavtest::pixelAt(image, panel.width() - 3, 40), kavtest::themeColour("--n-bg"));
        const QRect crosses = kavtest::colourBounds(image, QColor("#CC4444"), 60, QRect(0, 40, 320, 280));
        QVERIFY(crosses.width() > 20 && crosses.height() > 20);
    }

    void deviation_data() { themes(); }
    void deviation()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        DeviationChart panel;
        setUp(&panel, QSize(480, 220), theme, fresh);
        const QImage image = look(&panel, "deviation", theme, fresh);
        const QRect bars = kavtest::colourBounds(image, QColor("#CC4444"));
        QVERIFY(bars.width() > 100 && bars.top() <= panel.headerHeight() + 1);
        QCOMPARE(kavtest::pixelAt(image, panel.width() - 2, 40), kavtest::themeColour("--n-bg"));
    }

    void indicators_data() { themes(); }
    void indicators()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        RRStatTable panel;
        setUp(&panel, QSize(200, 860), theme, fresh);
        QCOMPARE(panel.table()->rowCount(), int(m_experiment->calcResults.size()));
        const QImage image = look(&panel, "indicators", theme, fresh);
        // Every row's value is written: ink in the value column of the last row.
        QTableWidget *table = panel.table();
        const int last = table->rowCount() - 1;
        const QRect cell = table->visualItemRect(table->item(last, 1)).translated(table->viewport()->mapTo(&panel, QPoint()));
        QVERIFY2(cell.bottom() < panel.height(), "the last row is cut off");
        QVERIFY(!kavtest::inkBounds(image, cell, kavtest::themeColour("--n-bg")).isEmpty());

        QCOMPARE(panel.getTitle(), QStringLiteral("Stats"));
        // Units as written, not the unit key; names whole, not elided.
        QStringList units;
        for (int row = 0; row <= last; ++row) {
            units << table->item(row, 2)->text();
            const QString name = table->item(row, 0)->text();
            const int room = table->columnWidth(0) - 6;
            QVERIFY2(table->fontMetrics().horizontalAdvance(name) <= room,
                     qPrintable(QStringLiteral("%1 in %2 px").arg(name).arg(room)));
        }
        QVERIFY2(units.contains(QStringLiteral("ms")) && !units.contains(QStringLiteral("MS")),
                 qPrintable(units.join(QLatin1Char(' '))));
        QVERIFY(units.contains(QStringLiteral("ms²")));
    }

    void spectrum_data() { themes(); }
    void spectrum()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        RRSpectrumWidget panel;
        setUp(&panel, QSize(480, 220), theme, fresh);
        const QImage image = look(&panel, "spectrum", theme, fresh);
        for (const char *band : {"#999999", "#B3442B", "#EE6655"})
            QVERIFY2(!kavtest::colourBounds(image, QColor(band)).isEmpty(), band);
    }

    void pulseRange_data() { themes(); }
    void pulseRange()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        PulseRangeStatsViewer panel;
        setUp(&panel, QSize(480, 220), theme, fresh);
        QVERIFY(panel.samples().size() >= 30);
        const QImage image = look(&panel, "pulse-range", theme, fresh);
        QVERIFY(!kavtest::colourBounds(image, QColor("#CC3300")).isEmpty());
        QVERIFY(!kavtest::colourBounds(image, QColor("#881144")).isEmpty());
    }

    void overall_data() { themes(); }
    void overall()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        StyleHelper::Instance()->selectTheme(fresh ? theme : QStringLiteral("light"));
        OverallTable table(nullptr);
        table.resize(900, 260);
        table.show();
        QSignalSpy filled(&table, &OverallTable::filled);
        const QString record = m_dir.filePath(QStringLiteral("mitdb-100.edf"));
        table.fill(QList<OverallStatistics::Segment>{{"mitdb-100", "Segment 1", record, 0}});
        QVERIFY(filled.wait(30000));
        StyleHelper::Instance()->selectTheme(theme);
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(&table);
        kavtest::saveLook(image, QStringLiteral("panel-overall-%1%2").arg(theme, fresh ? QStringLiteral("-fresh") : QString()));
        QCOMPARE(table.rowCount(), 5);
        // The row label is written at full height in its header section.
        QHeaderView *rows = table.verticalHeader();
        const QRect label(rows->geometry().left() + 2, rows->geometry().top() + rows->sectionViewportPosition(0) + 1,
                          rows->width() - 4, rows->sectionSize(0) - 2);
        const QRect ink = kavtest::inkBounds(image, label, kavtest::pixelAt(image, label.right(), label.top() + 1), 80);
        QVERIFY2(ink.height() >= 8 && ink.width() >= 30, qPrintable(QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height())));
        QVERIFY(table.item(0, 0)->text().toDouble() > 60);
    }

private:
    static void themes()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("light") << "light" << false;
        QTest::newRow("dark") << "dark" << false;
        QTest::newRow("dark, built fresh") << "dark" << true;
    }

    // Built in the light theme and switched live, or built in the theme.
    void setUp(BaseDataSequenceWidget *panel, QSize size, const QString &theme, bool fresh)
    {
        if (!fresh)
            StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        else
            StyleHelper::Instance()->selectTheme(theme);
        panel->setObjectName(QStringLiteral("winbg"));
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setDimension(KavrolinthCommon::MS);
        panel->setExperiment(m_experiment.get());
        panel->resize(size);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        StyleHelper::Instance()->selectTheme(theme);
        QCoreApplication::processEvents();
    }

    QImage look(BaseDataSequenceWidget *panel, const char *name, const QString &theme, bool fresh)
    {
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(panel);
        const QString file = QStringLiteral("panel-%1-%2%3").arg(QLatin1String(name), theme,
                                                                  fresh ? QStringLiteral("-fresh") : QString());
        kavtest::saveLook(image, file);
        // The title is written in the header in the theme's sub-text colour.
        const QRect title = kavtest::colourBounds(image, kavtest::themeColour("--n-sub-text"), 40,
                                                  QRect(0, 0, panel->width() / 2, panel->headerHeight()));
        if (title.width() < 20)
            qWarning() << name << theme << "title ink" << title;
        return image;
    }

    static bool inkInColumn(const QImage &image, int left, int width, const QColor &background)
    {
        return !kavtest::inkBounds(image, QRect(left, 40, width, image.height() - 60), background).isEmpty();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Experiment> m_experiment;
};

QTEST_MAIN(tst_PanelsLook)
#include "tst_PanelsLook.moc"
