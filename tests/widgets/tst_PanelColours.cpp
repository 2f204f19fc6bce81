/*
 * Checks that colours bound to theme variables through StyleHelper follow a theme switch without
 * being bound again, and that a binding copes with a null or deleted target. One test builds a
 * small window in the light theme, then switches themes and compares grabbed pixels with literal
 * colours. The other calls the binding functions with null targets and deletes a bound panel
 * before switching. Both share the single StyleHelper instance, so the theme is reset before a
 * test starts.
 */
#include <QtTest>

#include "NRectangle.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// Panels and backgrounds bound to theme variables, rendered in both themes
// to panels-<theme>.png beside the test executable; the pixels that carry the
// theme are checked.
class tst_PanelColours : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(manager());
    }

    // Qt Test runs this before every test function. Without it the starting theme would depend on
    // what ran earlier, since nullTargetsAndDestroyedTargets() ends in the dark theme.
    void init()
    {
        manager()->selectTheme(QStringLiteral("light"));
    }

    // Bound once in the light theme; the switch alone repaints everything.
    void followTheTheme()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);

        auto *background = new QWidget;
        background->setMinimumSize(60, 20);
        // Magenta appears in none of the expected colours, so falling back to it would fail the
        // check.
        manager()->setStyledBackground(background, QStringLiteral("--n-sub-bg"), Qt::magenta);
        layout->addWidget(background);

        auto *panel = new NRectangle;
        panel->setMinimumSize(60, 30);
        manager()->setNRectColorWithBorder(panel, QStringLiteral("--n-idle-bg"), QStringLiteral("--n-accent"));
        layout->addWidget(panel);

        auto *undefined = new NRectangle;
        undefined->setMinimumSize(60, 20);
        // No theme defines this name, so the given colour #123456 is expected to stay through
        // every switch.
        manager()->setNRectColor(undefined, QStringLiteral("--n-no-such-colour"), QString(), QColor("#123456"));
        layout->addWidget(undefined);

        auto *caption = new QLabel(QStringLiteral("Pulse range"));
        // The caption becomes a child of the returned rectangle, whose layout adds no margins;
        // both are checked at the end.
        NRectangle *wrapped = StyleHelper::Wrap(caption, QStringLiteral("--n-panel-bg"), QStringLiteral("--n-bg"));
        layout->addWidget(wrapped);

        window.resize(200, 180);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        struct Expected
        {
            QString theme;
            QColor sub, idle, panel;
        };
        // Literal colours, so that a wrong value from the theme lookup cannot also end up in the
        // expectation. Light comes twice to prove that switching back works as well; its second
        // pass overwrites panels-light.png.
        const QList<Expected> themes{{QStringLiteral("light"), QColor("#F6F6F6"), QColor("#DDD"), QColor("#CCC")},
                                     {QStringLiteral("dark"), QColor("#444"), QColor("#333"), QColor("#292929")},
                                     {QStringLiteral("light"), QColor("#F6F6F6"), QColor("#DDD"), QColor("#CCC")}};
        for (const Expected &expected : themes) {
            manager()->selectTheme(expected.theme);
            QCoreApplication::processEvents();
            const QImage image = window.grab().toImage();
            const QString file = QCoreApplication::applicationDirPath()
                                 + QStringLiteral("/panels-%1.png").arg(expected.theme);
            QVERIFY2(image.save(file), qPrintable(file));
            const auto at = [&](QWidget *widget, QPoint point) {
                return kavtest::colourAt(image, widget->mapTo(&window, point));
            };
            QCOMPARE(at(background, QPoint(5, 5)), expected.sub);
            QCOMPARE(at(panel, QPoint(panel->width() / 2, panel->height() / 2)), expected.idle);
            // Column 0 is the border, in an accent that is the same in both themes.
            QCOMPARE(at(panel, QPoint(0, panel->height() / 2)), QColor("#C44"));
            QCOMPARE(at(undefined, QPoint(5, 5)), QColor("#123456"));
            // One pixel in from the corner, past the edge and clear of the caption's text.
            QCOMPARE(at(wrapped, QPoint(1, 1)), expected.panel);
        }
        QCOMPARE(wrapped->layout()->contentsMargins(), QMargins());
        QCOMPARE(caption->parentWidget(), wrapped);
    }

    void nullTargetsAndDestroyedTargets()
    {
        // Null targets have to be accepted quietly; getting past these calls is the whole check.
        manager()->setStyledBackground(nullptr, QStringLiteral("--n-bg"), Qt::red);
        manager()->setNRectColor(nullptr, QStringLiteral("--n-bg"));
        manager()->setNRectColorWithBorder(nullptr, QStringLiteral("--n-bg"), QStringLiteral("--n-accent"));

        auto *panel = new NRectangle;
        manager()->setNRectColor(panel, QStringLiteral("--n-bg"));
        // Binding applies the light theme's colour at once, with no event processing in between.
        QCOMPARE(panel->background(), QColor("#FFF"));
        delete panel;
        // The binding died with the panel: switching must not reach it.
        manager()->selectTheme(QStringLiteral("dark"));

        // With nothing to wrap, the result is a plain rectangle without a layout. It has no
        // parent, so the test owns it, and its colour is the dark one because of the switch just
        // above.
        std::unique_ptr<NRectangle> bare(StyleHelper::Wrap(nullptr, QStringLiteral("--n-bg")));
        QVERIFY(!bare->layout());
        QCOMPARE(bare->background(), QColor("#222"));
    }

private:
    static StyleHelper *manager() { return StyleHelper::Instance(); }
};

QTEST_MAIN(tst_PanelColours)
#include "tst_PanelColours.moc"
