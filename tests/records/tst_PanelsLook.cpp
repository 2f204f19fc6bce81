#include <QtTest>

#include "PaintTestSupport.h"
#include "PoincarePlot.h"
#include "RhythmogrammWidget.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "support/PanelTestSupport.h"

#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

// The HRV panels showing the analysis of MIT-BIH record 100, rendered in the
// light theme, in the dark one after a live switch and built fresh in the
// dark one, to panel-<name>-<theme>.png beside the test program for a person
// to look at; the pixels that carry the theme and the data are checked.
class tst_PanelsLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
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
