/*
 * Renders each panel to an image, saves it and measures the ink and colours in chosen rectangles
 * of it. Most tests run once per theme row: setUp gives the panel the shared experiment, shows it
 * and settles the theme, look grabs and saves the picture, and the test then checks its pixels.
 * The experiment is opened once in initTestCase and shared, while the notice and pulse value tests
 * replace it with data of their own and the overall table reads the record's file itself. The
 * rectangles follow from the font metrics and the panels' layout, so a change of margins in a
 * panel has to be matched here.
 */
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

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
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
        // Record 100 runs for half an hour, so more than 2000 intervals show that the whole of it
        // was analysed, not just its beginning.
        QVERIFY(m_experiment->rrValid.size() > 2000);
        // Set before a panel is given the experiment, so every panel that shows it works from the
        // same segment start.
        m_experiment->segments[0].start = 400;
    }

    // Qt Test calls the function with the _data suffix first and then runs the test once for each
    // row it added, here the three of themes().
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
        // The leftmost 25 px hold the value axis' labels; an axis without them would leave only
        // background there.
        QVERIFY(inkInColumn(image, 0, 25, kavtest::themeColour("--n-bg")));
    }

    void poincare_data() { themes(); }
    void poincare()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        PoincarePlot panel;
        // Scaled to its data, the cloud of points fills enough of the plot for its extent to be
        // measured below.
        panel.setAutoScale(true);
        setUp(&panel, QSize(320, 320), theme, fresh);
        const QImage image = look(&panel, "poincare", theme, fresh);
        QCOMPARE(kavtest::pixelAt(image, panel.width() - 3, 40), kavtest::themeColour("--n-bg"));
        // The search starts at y 40 to leave the header out, and the tolerance of 60 also takes in
        // the blended edges of thin lines.
        const QRect crosses = kavtest::colourBounds(image, QColor("#CC4444"), 60, QRect(0, 40, 320, 280));
        // Points drawn on top of one another would fail here: the ink has to spread more than 20
        // px both ways.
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
        // The highest bar must use the full height of the plot, starting no lower than 1 px under
        // the header's edge.
        QVERIFY(bars.width() > 100 && bars.top() <= panel.headerHeight() + 1);
        QCOMPARE(kavtest::pixelAt(image, panel.width() - 2, 40), kavtest::themeColour("--n-bg"));
    }

    // Whatever the panel's width, the value labels under the bars stay
    // whole: none runs over the panel's right edge.
    void deviationLabels()
    {
        DeviationChart panel;
        setUp(&panel, QSize(200, 220), QStringLiteral("light"), false);
        const QColor background = kavtest::themeColour("--n-bg");
        const QFontMetrics metrics(panel.getFont());
        const int line = metrics.height() + 2;
        // Steps of 3 px from 180 to 420 try 81 widths, since a label may fit at one width and run
        // over the edge at the next.
        for (int width = 180; width <= 420; width += 3) {
            panel.resize(width, 220);
            const QImage image = kavtest::grabImage(&panel);
            // With a line of 16 px and a height of 220 the axis is at 199, and the strip searched
            // for labels covers y 205 to 219, down to the panel's last row.
            const int plotBottom = image.height() - line - 5; // the axis, in the panel's coordinates
            const QRect labels(0, plotBottom + 6, width, image.height() - plotBottom - 6);
            const QRect ink = kavtest::inkBounds(image, labels, background, 60);
            QVERIFY2(!ink.isEmpty(), qPrintable(QString::number(width)));
            // The last column is width - 1, so ink in it counts as a cut label: at a width of 180
            // the ink may reach x 178 at most.
            QVERIFY2(ink.right() < width - 1, qPrintable(QStringLiteral("a label cut at width %1").arg(width)));
        }
    }

    void indicators_data() { themes(); }
    void indicators()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        RRStatTable panel;
        // Tall enough for all the indicators without scrolling, which the check of the last row's
        // bottom edge relies on.
        setUp(&panel, QSize(200, 860), theme, fresh);
        QCOMPARE(panel.table()->rowCount(), int(m_experiment->calcResults.size()));
        const QImage image = look(&panel, "indicators", theme, fresh);
        // Every row's value is written: ink in the value column of the last row.
        QTableWidget *table = panel.table();
        const int last = table->rowCount() - 1;
        // visualItemRect answers in the viewport's coordinates, while the image is of the whole
        // panel, so the rectangle is moved by the viewport's place in it.
        const QRect cell = table->visualItemRect(table->item(last, 1)).translated(table->viewport()->mapTo(&panel, QPoint()));
        QVERIFY2(cell.bottom() < panel.height(), "the last row is cut off");
        QVERIFY(!kavtest::inkBounds(image, cell, kavtest::themeColour("--n-bg")).isEmpty());

        QCOMPARE(panel.getTitle(), QStringLiteral("Stats"));
        // Units as written, not the unit key; names whole, not elided.
        QStringList units;
        for (int row = 0; row <= last; ++row) {
            units << table->item(row, 2)->text();
            const QString name = table->item(row, 0)->text();
            // The 6 px stand for the cell's own margins, which the text cannot use.
            const int room = table->columnWidth(0) - 6;
            QVERIFY2(table->fontMetrics().horizontalAdvance(name) <= room,
                     qPrintable(QStringLiteral("%1 in %2 px").arg(name).arg(room)));
        }
        // The list is searched for whole, case-sensitive entries, so "ms²" does not pass for "ms"
        // and each needs a row of its own.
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

    // Narrow as on a laptop's page and wide: both axes labelled whole, the
    // frequencies more than once, each with its unit, and every bar inside
    // the plot, under the amplitude axis' top.
    void spectrumAxes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("width");
        // Three widths in three theme settings give nine runs.
        for (int width : {200, 260, 480}) {
            QTest::addRow("light, %d", width) << "light" << false << width;
            QTest::addRow("dark, %d", width) << "dark" << false << width;
            QTest::addRow("dark, built fresh, %d", width) << "dark" << true << width;
        }
    }
    void spectrumAxes()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        QFETCH(int, width);
        RRSpectrumWidget panel;
        setUp(&panel, QSize(width, 220), theme, fresh);
        // The width goes into the name, as the pictures of the three widths would otherwise
        // overwrite one another.
        const QImage image = look(&panel, qPrintable(QStringLiteral("spectrum-%1").arg(width)), theme, fresh);
        const QColor background = kavtest::themeColour("--n-bg");
        const QFontMetrics metrics(panel.getFont());
        const int line = metrics.height() + 1;
        const int header = panel.headerHeight();
        const int plotTop = header + line; // the painting starts under the header

        // The red bands (the greys are also the text's edges).
        QRect bars;
        // The rectangle starts null, and uniting a null rectangle with another gives the other, so
        // the result spans just the bands found.
        for (const QColor &band : {RRSpectrumWidget::bandColours().at(1), RRSpectrumWidget::bandColours().at(2)})
            bars |= kavtest::colourBounds(image, band, 0, QRect(0, header, width, image.height() - header));
        QVERIFY(bars.width() > width / 3);
        QVERIFY2(bars.top() >= plotTop, qPrintable(QStringLiteral("%1 above %2").arg(bars.top()).arg(plotTop)));

        // The frequency labels' row: separate words, the unit last, ending
        // inside the panel.
        const int labelsTop = image.height() - line - 4;
        // With a line of 15 px and a height of 220, labelsTop is 201 and the row covers y 204 to
        // 215, clear of the ticks above it.
        const QRect row(0, labelsTop + 3, width, line - 3); // under the axis and its ticks
        QList<int> runs; // the left edges of ink runs, gaps of 4 px or more apart
        // Far enough to the left that ink at x 0 already opens a run.
        int lastInk = -100;
        for (int x = 0; x < width; ++x) {
            if (kavtest::inkBounds(image, QRect(x, row.top(), 1, row.height()), background, 60).isEmpty())
                continue;
            // After ink at x 10, ink at 14 belongs to the same word, while ink at 15 leaves four
            // blank columns between and starts a new one.
            if (x - lastInk > 4)
                runs << x;
            // Updated at every inked column, so after the loop it holds the right edge of the last
            // word.
            lastInk = x;
        }
        // Two frequencies and the unit make three runs; labels that ran into each other would give
        // fewer.
        QVERIFY2(runs.size() >= 3, qPrintable(QString::number(runs.size())));
        // At a width of 200 the last ink must lie from x 193 to 198: close to the right edge, but
        // not touching it.
        QVERIFY2(lastInk < width - 1 && lastInk > width - 8, qPrintable(QString::number(lastInk)));
        // The amplitude unit above the plot, beside the axis.
        const int axis = metrics.horizontalAdvance(QStringLiteral("#####"));
        // The amplitude labels take a margin five "#" wide; the search starts just right of it, in
        // the one line between the header and the plot.
        QVERIFY(kavtest::inkCount(image, QRect(axis + 2, header, width / 3, line), background, 60) > 20);
    }

    // Too short a window: the message reads as well as the text beside it.
    void spectrumNotice_data() { themes(); }
    void spectrumNotice()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        // Declared before the panel, so it outlives the panel even when a failed check returns
        // early.
        std::unique_ptr<Experiment> experiment = kavtest::bareExperiment();
        // Ten beats of 800 ms make only 8 seconds, too little for a spectrum, so the panel writes
        // its message instead.
        kavtest::setIntervals(*experiment, QList<int>(10, 800));
        RRSpectrumWidget panel;
        setUp(&panel, QSize(480, 220), theme, fresh);
        panel.setExperiment(experiment.get());
        const QImage image = look(&panel, "spectrum-notice", theme, fresh);
        const QColor background = kavtest::themeColour("--n-bg");
        const QRect body(0, panel.headerHeight(), panel.width(), panel.height() - panel.headerHeight());
        const QRect text = kavtest::inkBounds(image, body, background, 40);
        QVERIFY(text.width() > 40);
        const double contrast = kavtest::strongestContrast(image, text, background);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        auto *box = panel.findChild<QCheckBox *>();
        QVERIFY(box);
        const QRect boxArea(box->mapTo(&panel, QPoint()), box->size());
        // The check box's square and the gap after it are left out, so that only the caption's
        // letters are compared with the message.
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                              + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        const QRect caption = kavtest::inkBounds(image, boxArea.adjusted(indicator + 2, 0, 0, 0), background, 40);
        // One pixel less is accepted, because the height of the ink depends on which letters each
        // text holds.
        QVERIFY2(text.height() >= caption.height() - 1,
                 qPrintable(QStringLiteral("%1 against %2").arg(text.height()).arg(caption.height())));
        panel.setExperiment(nullptr);
    }

    // Values on and over the bars, readable in every theme: a period whose
    // lowest pulse stands well under its highest (both values on the bars),
    // and one whose pulse did not change (the highest written above).
    void pulseRangeValues_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("lowest");
        // The highest is 130 in both cases: 60 gives two bars of clearly different height, 130
        // makes the lowest equal to the highest.
        for (int lowest : {60, 130}) {
            QTest::addRow("light, %d", lowest) << "light" << false << lowest;
            QTest::addRow("dark, %d", lowest) << "dark" << false << lowest;
            QTest::addRow("dark, built fresh, %d", lowest) << "dark" << true << lowest;
        }
    }
    void pulseRangeValues()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        QFETCH(int, lowest);
        PulseRangeStatsViewer panel;
        setUp(&panel, QSize(320, 260), theme, fresh);
        // setUp has given the panel the shared record; it is taken away so that the single sample
        // set next is all there is to draw.
        panel.setExperiment(nullptr);
        panel.setSamples({PulseRangeSample{QDateTime(), lowest, 130}});
        const QImage image = look(&panel, qPrintable(QStringLiteral("pulse-values-%1").arg(lowest)), theme, fresh);
        const QColor background = kavtest::themeColour("--n-bg");
        const int line = QFontMetrics(panel.getFont()).height();
        const QColor minFill("#881144");
        const QColor maxFill("#CC3300");
        const QRect minBar = kavtest::colourBounds(image, minFill);
        QVERIFY(minBar.width() > 20);
        // QVERIFY2 returns from the lambda only, so after a failure the test is marked as failed
        // but still goes on to the next value.
        const auto readable = [&](const QRect &area, const QColor &under, const char *what) {
            const double contrast = kavtest::strongestContrast(image, area, under);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what)).arg(contrast)));
        };
        // One text line just inside the bar's top, drawn in by 2 px at the sides so that the bar's
        // edges do not count as contrast.
        readable(QRect(minBar.left() + 2, minBar.top() + 1, minBar.width() - 4, line), minFill, "lowest on its bar");
        if (lowest < 130) {
            const QRect maxBar = kavtest::colourBounds(image, maxFill);
            readable(QRect(maxBar.left() + 2, maxBar.top() + 1, maxBar.width() - 4, line), maxFill,
                     "highest on its bar");
        } else {
            // The strip is one line high and ends a row short of the bar, so the bar's own colour
            // cannot stand in for the text.
            readable(QRect(minBar.left(), minBar.top() - line - 1, minBar.width(), line), background,
                     "highest above its bar");
        }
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
        // The table does not go through setUp, so the choice between a live switch and a fresh
        // build is repeated here.
        StyleHelper::Instance()->selectTheme(fresh ? theme : QStringLiteral("light"));
        OverallTable table(nullptr);
        table.resize(900, 260);
        table.show();
        // Created before fill, so that the signal cannot be missed; the wait is long because the
        // record is opened and analysed in the background.
        QSignalSpy filled(&table, &OverallTable::filled);
        const QString record = m_dir.filePath(QStringLiteral("mitdb-100.edf"));
        table.fill(QList<OverallStatistics::Segment>{{"mitdb-100", "Segment 1", record, 0}});
        QVERIFY(filled.wait(30000));
        // The rows already exist by now, so in the live case the switch has to recolour a filled
        // table, not just an empty one.
        StyleHelper::Instance()->selectTheme(theme);
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(&table);
        kavtest::saveLook(image, QStringLiteral("panel-overall-%1%2").arg(theme, fresh ? QStringLiteral("-fresh") : QString()));
        // One row for the segment, a blank one and three for the statistics: mean, variance and
        // deviation.
        QCOMPARE(table.rowCount(), 5);
        // The row label is written at full height in its header section.
        QHeaderView *rows = table.verticalHeader();
        // Section positions count from the header's viewport, so the header's own place in the
        // table is added; the inset keeps the section's border lines out.
        const QRect label(rows->geometry().left() + 2, rows->geometry().top() + rows->sectionViewportPosition(0) + 1,
                          rows->width() - 4, rows->sectionSize(0) - 2);
        // The background is read from the image at the section's top right corner, beyond the
        // text, rather than taken from a theme colour.
        const QRect ink = kavtest::inkBounds(image, label, kavtest::pixelAt(image, label.right(), label.top() + 1), 80);
        QVERIFY2(ink.height() >= 8 && ink.width() >= 30, qPrintable(QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height())));
        // The first column is the pulse rate; a "-" or an empty cell converts to 0 and fails as
        // well.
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
        // A plain QWidget subclass paints the background a style sheet gives it only with this
        // attribute set.
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setDimension(KavrolinthCommon::MS);
        panel->setExperiment(m_experiment.get());
        panel->resize(size);
        panel->show();
        // A failure here leaves setUp only: the calling test still runs on, with the theme not yet
        // switched.
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // When fresh, this selects the theme already in force; otherwise it is the live switch on
        // a panel that is already shown.
        StyleHelper::Instance()->selectTheme(theme);
        QCoreApplication::processEvents();
    }

    // Lets pending repaints finish, grabs the panel and saves the picture, then hands it back for
    // the test's own checks.
    QImage look(BaseDataSequenceWidget *panel, const char *name, const QString &theme, bool fresh)
    {
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(panel);
        // Gives panel-deviation-dark after a live switch and panel-deviation-dark-fresh when built
        // in the theme, so the two can be compared side by side.
        const QString file = QStringLiteral("panel-%1-%2%3").arg(QLatin1String(name), theme,
                                                                  fresh ? QStringLiteral("-fresh") : QString());
        kavtest::saveLook(image, file);
        // The title is written in the header in the theme's sub-text colour.
        const QRect title = kavtest::colourBounds(image, kavtest::themeColour("--n-sub-text"), 40,
                                                  QRect(0, 0, panel->width() / 2, panel->headerHeight()));
        // Only a warning: a weak title is reported with its rectangle, but does not fail the test.
        if (title.width() < 20)
            qWarning() << name << theme << "title ink" << title;
        return image;
    }

    static bool inkInColumn(const QImage &image, int left, int width, const QColor &background)
    {
        // Skips the top 40 rows and the bottom 20, so a header or a scroll bar cannot pass for
        // axis labels: at a height of 220 it searches y 40 to 199.
        return !kavtest::inkBounds(image, QRect(left, 40, width, image.height() - 60), background).isEmpty();
    }

    QTemporaryDir m_dir;
    // Declared after the directory and so destroyed before it, which lets the experiment go while
    // its record's folder still exists.
    std::unique_ptr<Experiment> m_experiment;
};

QTEST_MAIN(tst_PanelsLook)
#include "tst_PanelsLook.moc"
