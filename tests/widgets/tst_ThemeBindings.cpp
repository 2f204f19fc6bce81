/*
 * Tests how StyleHelper ties icons, callbacks and a settings object to the current theme, and how
 * a desktop palette change reaches that theme. The tests share one process-wide StyleHelper, so
 * init() selects the light theme before each test and cleanup() restores the light palette after
 * it. A typical check sets up a binding, switches the theme or a variable, and looks at the target
 * again with no further call to the helper. Icons are compared by cache key, which relies on
 * MediaHelper handing out the same icon for the same request. The last test cuts the bindings and
 * has to stay last.
 */
#include <QtTest>

#include "MediaHelper.h"
#include "PlatformColorScheme.h"
#include "StyleHelper.h"
#include "ThemeSettingsFixture.h"
#include "ThemeTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

const QString iconPath = QStringLiteral(":/icons/close.svg");

StyleHelper *manager()
{
    return StyleHelper::Instance();
}

// The expected icon in the light theme. Two QIcon objects share a cache key only when one is a
// copy of the other, so comparing keys asks whether the target holds the very icon MediaHelper
// returns here.
QIcon lightIcon()
{
    return MediaHelper::icon(iconPath);
}

QIcon darkIcon()
{
    return MediaHelper::iconColored(iconPath, QStringLiteral("#FFF"), QStringLiteral("#303030"));
}

// A palette such as a desktop with a light or a dark colour scheme gives.
QPalette desktopPalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xEF, 0xEF, 0xEF));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x10, 0x10, 0x10));
    return palette;
}

// Lets the colour-scheme watcher review a palette change.
void settlePalette()
{
    // Two passes: work that the first pass queues for the event loop gets its turn in the second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class tst_ThemeBindings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(manager());
        // The desktop of the machine running the test may be dark, so a light palette is set and
        // the watcher's verdict checked before a test relies on it.
        QApplication::setPalette(desktopPalette(false));
        settlePalette();
        QVERIFY(!PlatformColorScheme::Instance()->isDark());
    }

    // Runs before each test function and each data row, so a row that ended in the dark theme does
    // not decide the start of the next.
    void init()
    {
        manager()->selectTheme(QStringLiteral("light"));
    }

    // Also runs after a failed test, so a dark palette left by the desktop tests is undone before
    // the next test begins.
    void cleanup()
    {
        QApplication::setPalette(desktopPalette(false));
        settlePalette();
    }

    void linkRunsNowAndOnEveryChangeWhileItsOwnerLives()
    {
        int calls = 0;
        auto *owner = new QObject;
        // The last argument asks for a first run at once: one call here, one for the theme and one
        // for the variable make three.
        StyleHelper::Link(owner, [&calls] { ++calls; }, true);
        QCOMPARE(calls, 1);
        manager()->selectTheme(QStringLiteral("dark"));
        manager()->setCustomValue(QStringLiteral("--n-unused"), QStringLiteral("#000"));
        QCOMPARE(calls, 3);

        int laterCalls = 0;
        // A second binding on the same owner, without the first run, starts at 0 and counts from
        // the next change on.
        StyleHelper::Link(owner, [&laterCalls] { ++laterCalls; }, false);
        QCOMPARE(laterCalls, 0);
        manager()->selectTheme(QStringLiteral("light"));
        QCOMPARE(calls, 4);
        QCOMPARE(laterCalls, 1);

        // Deleting the owner ends both bindings: the counts stay at 4 and 1 although the theme
        // changes. The callbacks refer to locals, so they must not outlive this function either.
        delete owner;
        manager()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(calls, 4);
        QCOMPARE(laterCalls, 1);
    }

    void buttonIconFollowsTheThemeWithoutFurtherCalls()
    {
        QPushButton button;
        // The qrc: spelling has to lead to the same cached icon as the :/ path, or the key
        // comparison below fails.
        StyleHelper::SetButtonIcon(&button, QStringLiteral("qrc:/icons/close.svg"), QStringLiteral("#FFF"));
        QCOMPARE(button.icon().cacheKey(), lightIcon().cacheKey());

        manager()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(button.icon().cacheKey(), darkIcon().cacheKey());
        // The dark icon is the ink turned white: the middle of the cross.
        const QImage image = button.icon().pixmap(QSize(16, 16)).toImage();
        QCOMPARE(image.pixelColor(8, 8).rgb(), QColor(Qt::white).rgb());

        manager()->selectTheme(QStringLiteral("light"));
        QCOMPARE(button.icon().cacheKey(), lightIcon().cacheKey());
    }

    void destroyedTargetsAreNeverReached()
    {
        // Under the address sanitizer a call on any of these after its
        // deletion is a use-after-free.
        auto *button = new QPushButton;
        auto *colouredButton = new QPushButton;
        auto *label = new QLabel;
        auto *action = new QAction(nullptr);
        StyleHelper::SetButtonIcon(button, iconPath, QStringLiteral("#FFF"));
        manager()->setButtonIconThemeColor(colouredButton, iconPath, QStringLiteral("--n-accent"));
        StyleHelper::SetLabelIcon(label, iconPath, QStringLiteral("#FFF"));
        manager()->setMenuActionIcon(action, iconPath, QStringLiteral("#FFF"));
        delete button;
        delete colouredButton;
        delete label;
        delete action;
        manager()->selectTheme(QStringLiteral("dark"));
        // #C44 is the accent that iconInAThemeColourFollowsTheVariable expects to find, so this
        // write sets off the bindings and still leaves the value other tests need.
        manager()->setCustomValue(QStringLiteral("--n-accent"), QStringLiteral("#C44"));
        manager()->selectTheme(QStringLiteral("light"));

        // A widget that dies as the child of another goes the same way.
        auto *parent = new QWidget;
        auto *child = new QPushButton(parent);
        StyleHelper::SetButtonIcon(child, iconPath, QStringLiteral("#FFF"));
        delete parent;
        manager()->selectTheme(QStringLiteral("dark"));
    }

    void aNullDarkIconIsSetOnceAndNotBound()
    {
        QPushButton button;
        manager()->setButtonIcon(&button, lightIcon(), QIcon());
        QCOMPARE(button.icon().cacheKey(), lightIcon().cacheKey());
        const QIcon other = MediaHelper::icon(QStringLiteral(":/icons/check.svg"));
        // A different icon is put in by hand: if a binding existed, the switch to dark would
        // replace it and the keys would differ.
        button.setIcon(other);
        manager()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(button.icon().cacheKey(), other.cacheKey());
    }

    // Button, label and action setters are called in both forms, by path with a colour and by a
    // pair of icons, plus the variable form. The theme change at the end would reach a binding
    // made for a null target.
    void nullTargetsAreIgnored()
    {
        StyleHelper::SetButtonIcon(nullptr, iconPath, QStringLiteral("#FFF"));
        StyleHelper::SetButtonIcon(nullptr, lightIcon(), darkIcon());
        StyleHelper::SetLabelIcon(nullptr, iconPath, QStringLiteral("#FFF"));
        StyleHelper::SetLabelIcon(nullptr, lightIcon(), darkIcon());
        manager()->setMenuActionIcon(nullptr, iconPath, QStringLiteral("#FFF"));
        manager()->setMenuActionIcon(nullptr, lightIcon(), darkIcon());
        manager()->setButtonIconThemeColor(nullptr, iconPath, QStringLiteral("--n-accent"));
        manager()->selectTheme(QStringLiteral("dark"));
    }

    void labelPixmapKeepsTheSizeOfTheCall()
    {
        QLabel label;
        // The label's size at the time of the call decides the pixmap size, so it is set first;
        // the later 48 x 48 must not change the 24 x 24 redrawn in the dark theme.
        label.resize(24, 24);
        StyleHelper::SetLabelIcon(&label, iconPath, QStringLiteral("#FFF"));
        QCOMPARE(label.pixmap().size(), QSize(24, 24));
        label.resize(48, 48);
        manager()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(label.pixmap().size(), QSize(24, 24));
        // 24 pixels for a 16-pixel drawing: the middle of the cross is white.
        QCOMPARE(label.pixmap().toImage().pixelColor(12, 12).rgb(), QColor(Qt::white).rgb());
    }

    void menuActionIconFollowsTheTheme()
    {
        QAction action(nullptr);
        manager()->setMenuActionIcon(&action, iconPath, QStringLiteral("#FFF"));
        QCOMPARE(action.icon().cacheKey(), lightIcon().cacheKey());
        manager()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(action.icon().cacheKey(), darkIcon().cacheKey());
    }

    void iconInAThemeColourFollowsTheVariable()
    {
        QPushButton button;
        QPushButton undefined;
        manager()->setButtonIconThemeColor(&button, iconPath, QStringLiteral("--n-accent"));
        // A variable that is not defined falls back to #000 rather than leaving the button without
        // an icon.
        manager()->setButtonIconThemeColor(&undefined, iconPath, QStringLiteral("--n-not-defined"));
        QCOMPARE(button.icon().cacheKey(), MediaHelper::iconColored(iconPath, QStringLiteral("#C44")).cacheKey());
        QCOMPARE(undefined.icon().cacheKey(), MediaHelper::iconColored(iconPath, QStringLiteral("#000")).cacheKey());

        manager()->setCustomValue(QStringLiteral("--n-accent"), QStringLiteral("#0A0"));
        QCOMPARE(button.icon().cacheKey(), MediaHelper::iconColored(iconPath, QStringLiteral("#0A0")).cacheKey());
        manager()->setCustomValue(QStringLiteral("--n-accent"), QStringLiteral("#C44"));
        QCOMPARE(button.icon().cacheKey(), MediaHelper::iconColored(iconPath, QStringLiteral("#C44")).cacheKey());
    }

    // ColoredIcon returns a plain value: it picks the colour of the theme current at the call,
    // #303030 in light and #FFF in dark, and an icon already returned keeps its key after a
    // switch.
    void coloredIconIsReadOnce()
    {
        const QIcon inLight = StyleHelper::ColoredIcon(iconPath, QStringLiteral("#FFF"), QStringLiteral("#303030"));
        const qint64 lightKey = inLight.cacheKey();
        QCOMPARE(lightKey, MediaHelper::iconColored(iconPath, QStringLiteral("#303030")).cacheKey());
        manager()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(inLight.cacheKey(), lightKey);
        QCOMPARE(StyleHelper::ColoredIcon(iconPath, QStringLiteral("#FFF"), QStringLiteral("#303030")).cacheKey(),
                 darkIcon().cacheKey());
    }

    void settingChoosesTheTheme_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("theme");
        // fromValue keeps the enum type in the variant, which is what separates these rows from
        // the text rows.
        QTest::newRow("enum dark") << "ColorTheme" << QVariant::fromValue(StyleHelper::Dark) << "dark";
        QTest::newRow("enum light") << "ColorTheme" << QVariant::fromValue(StyleHelper::Light) << "light";
        QTest::newRow("enum system, light desktop") << "ColorTheme" << QVariant::fromValue(StyleHelper::System)
                                                    << "light";
        QTest::newRow("text naming dark") << "ThemeName" << QVariant(QStringLiteral("Deep DARK")) << "dark";
        QTest::newRow("text without dark") << "ThemeName" << QVariant(QStringLiteral("blue")) << "light";
        // A text is never read as a number, so "0" is not System.
        QTest::newRow("text zero") << "ThemeName" << QVariant(QStringLiteral("0")) << "light";
    }
    void settingChoosesTheTheme()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, theme);
        // The opposite theme is selected before linking, so the expected one can only come from
        // InterlinkTheme. In the row "enum dark" the theme goes to light, to dark by the link,
        // then to light by hand, and the change of the other property must leave it light.
        const QString other = theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");

        ThemeSettingsFixture settings;
        QVERIFY(settings.setValue(property, value));
        manager()->selectTheme(other);
        StyleHelper::InterlinkTheme(&settings, property);
        QCOMPARE(manager()->currentTheme(), theme);

        // Another property of the same object does not re-select.
        manager()->selectTheme(other);
        settings.setOther(settings.getOther() + 1);
        QCOMPARE(manager()->currentTheme(), other);
    }

    void settingChangesReselect()
    {
        ThemeSettingsFixture settings;
        settings.setColorTheme(StyleHelper::Light);
        StyleHelper::InterlinkTheme(&settings, QStringLiteral("ColorTheme"));
        QCOMPARE(manager()->currentTheme(), QStringLiteral("light"));
        settings.setColorTheme(StyleHelper::Dark);
        QCOMPARE(manager()->currentTheme(), QStringLiteral("dark"));
        QVERIFY(manager()->isDark());
        settings.setColorTheme(StyleHelper::Light);
        QCOMPARE(manager()->currentTheme(), QStringLiteral("light"));

        // Names of properties are matched exactly.
        manager()->selectTheme(QStringLiteral("dark"));
        // The setting is Light and the theme dark, so a match that ignored case would bring light
        // back.
        emit settings.propertyChanged(QStringLiteral("colortheme"));
        QCOMPARE(manager()->currentTheme(), QStringLiteral("dark"));

        StyleHelper::InterlinkTheme(nullptr, QStringLiteral("ColorTheme"));
        StyleHelper::InterlinkTheme(&settings, QString());
        QCOMPARE(manager()->currentTheme(), QStringLiteral("dark"));
    }

    void systemFollowsTheDesktop()
    {
        ThemeSettingsFixture system;
        system.setColorTheme(StyleHelper::System);
        StyleHelper::InterlinkTheme(&system, QStringLiteral("ColorTheme"));
        QCOMPARE(manager()->currentTheme(), QStringLiteral("light"));

        QApplication::setPalette(desktopPalette(true));
        // The change arrives through the event loop, so the comparison is retried for a while
        // instead of made once.
        QTRY_COMPARE(manager()->currentTheme(), QStringLiteral("dark"));
        QApplication::setPalette(desktopPalette(false));
        QTRY_COMPARE(manager()->currentTheme(), QStringLiteral("light"));
    }

    void desktopChangesThatSelectNothing_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("settingsGone");
        QTest::newRow("fixed light") << int(StyleHelper::Light) << false;
        QTest::newRow("fixed dark") << int(StyleHelper::Dark) << false;
        // Under the address sanitizer a call into the deleted settings is a
        // use-after-free.
        QTest::newRow("system, settings deleted") << int(StyleHelper::System) << true;
    }
    void desktopChangesThatSelectNothing()
    {
        QFETCH(int, choice);
        QFETCH(bool, settingsGone);
        auto *settings = new ThemeSettingsFixture;
        settings->setColorTheme(StyleHelper::ColorThemeEnum(choice));
        StyleHelper::InterlinkTheme(settings, QStringLiteral("ColorTheme"));
        // Read before the deletion: with the settings gone, the theme they last selected has to
        // stay.
        const QString theme = manager()->currentTheme();
        if (settingsGone)
            delete settings;

        // Made after linking, so the selection that linking causes is not counted. The name alone
        // could not tell a re-selection of the same theme from no selection.
        QSignalSpy changed(manager(), &StyleHelper::changed);
        QApplication::setPalette(desktopPalette(true));
        settlePalette();
        // Shows that the dark palette did reach the watcher; without it a count of 0 would mean
        // nothing.
        QVERIFY(PlatformColorScheme::Instance()->isDark());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(manager()->currentTheme(), theme);
        if (!settingsGone)
            delete settings;
    }

    // Last: it cuts every binding of the process.
    void cleanCutsLinksButNotTheSettingsBinding()
    {
        int calls = 0;
        QObject owner;
        StyleHelper::Link(&owner, [&calls] { ++calls; }, false);
        // No object's deletion ends a binding without an owner; Clean() below removes it before
        // the local it refers to goes out of scope.
        StyleHelper::Link(nullptr, [&calls] { ++calls; }, false);
        QPushButton button;
        StyleHelper::SetButtonIcon(&button, iconPath, QStringLiteral("#FFF"));
        ThemeSettingsFixture settings;
        settings.setColorTheme(StyleHelper::Light);
        StyleHelper::InterlinkTheme(&settings, QStringLiteral("ColorTheme"));

        // Linking the settings may have run the callbacks, so counting starts here. Selecting the
        // theme that is already current still runs them.
        calls = 0;
        manager()->selectTheme(QStringLiteral("light"));
        QCOMPARE(calls, 2); // one for the owner's binding and one for the ownerless one

        StyleHelper::Clean();
        manager()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(calls, 2);
        QCOMPARE(button.icon().cacheKey(), lightIcon().cacheKey());

        // The settings binding is still there. The theme was dark already, so it is the way back
        // to light that shows it.
        settings.setColorTheme(StyleHelper::Dark);
        QCOMPARE(manager()->currentTheme(), QStringLiteral("dark"));
        settings.setColorTheme(StyleHelper::Light);
        QCOMPARE(manager()->currentTheme(), QStringLiteral("light"));
    }
};

QTEST_MAIN(tst_ThemeBindings)
#include "tst_ThemeBindings.moc"
