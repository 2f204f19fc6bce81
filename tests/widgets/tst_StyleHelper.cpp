/*
 * Exercises the theme manager from parsing variable lines, through replacing variables in style
 * files, to the style sheet and widget style installed on the application. The usual path is to
 * register style and theme files, select a theme by name, then read back the sheet or single
 * values. Most tests build a manager of their own, but sheet, style and font belong to the one
 * application object and outlive each test, so a test that reads the sheet selects a theme first.
 * Values set by hand take precedence over those of the theme.
 */
#include <QtTest>

#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace {

using VariableMap = QMap<QString, QString>;

// A manager of its own per test, so that no test sees what another one
// registered. The application itself only ever uses Instance().
class Manager : public StyleHelper
{
public:
    // The using declarations below make these base members public here, so the tests can call
    // Manager::parseTheme() and Manager::chooseStyle() without an object.
    Manager() = default;
    using StyleHelper::chooseStyle;
    using StyleHelper::parseTheme;
};

// Gives a file as it is before any variable is replaced, so that names counted in it can be
// compared with the values counted in the installed sheet.
QString rawText(const QString &path)
{
    return QString::fromUtf8(kavtest::fileContent(path));
}

// The name of the installed widget style. Under an application style sheet
// the style is wrapped, and the wrapper holds the chosen style as its child.
QString installedStyle()
{
    QStyle *style = QApplication::style();
    // The search stops at direct children, so a style nested deeper is not mistaken for the chosen
    // one.
    if (auto *base = style->findChild<QStyle *>(QString(), Qt::FindDirectChildrenOnly))
        return base->name().toLower();
    // Both returns are in lower case, because style names differ in case ("Windows",
    // "windowsvista") and the tests compare against lower-case names.
    return style->name().toLower();
}

// Every "--n-" name left in a text, once each.
QSet<QString> variablesIn(const QString &text)
{
    // The match is greedy and takes the longest run of lower-case letters, digits and hyphens, so
    // "--n-sub-background" is reported whole and not as a shorter name it begins with.
    static const QRegularExpression name(QStringLiteral("--n-[a-z0-9-]+"));
    QSet<QString> names;
    for (const QRegularExpressionMatch &match : name.globalMatch(text))
        names.insert(match.captured());
    return names;
}

} // namespace

class tst_StyleHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // This has to come before any manager is built, since the constructor derives the font
        // variables from the application font. If it fails, Qt Test does not run the test
        // functions.
        QVERIFY(kavtest::useApplicationFont());
    }

    void valuesFromTheApplicationFont()
    {
        // No theme is registered or selected, so these values come from construction alone. With
        // the 16px font the larger button size is 1.5 x 16 = 24 and the minimum height is 1.3 x 16
        // = 20.8.
        Manager manager;
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-font-family")), QStringLiteral("'Roboto Condensed'"));
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-font-size")), QStringLiteral("16px"));
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-font-weight")), QStringLiteral("normal"));
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-min-btn-size")), QStringLiteral("16px"));
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-opt-btn-size")), QStringLiteral("24px"));
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-min-height")), QStringLiteral("20.8px"));
    }

    void fontGivenInPointsStillGivesPixels()
    {
        const QFont applicationFont = QGuiApplication::font();
        QFont pointFont(QStringLiteral("Roboto Condensed"));
        pointFont.setPointSizeF(12.0);
        QGuiApplication::setFont(pointFont);
        Manager manager;
        // The manager has read the point font by now. The old font goes back before the first
        // check, because a failing check returns at once and would leave the point font to the
        // later tests.
        QGuiApplication::setFont(applicationFont);

        const QString size = manager.getThemeValue(QStringLiteral("--n-font-size"));
        // QFont::pixelSize() is -1 for a font set in points, so copying it would give "-1px". The
        // pattern demands a positive whole number; the exact value depends on the screen
        // resolution.
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]*px$")).match(size).hasMatch(), qPrintable(size));
    }

    void parsingThemeLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VariableMap>("expected");
        using Map = VariableMap;
        // A line counts only if it splits into exactly two parts at a colon followed by a blank.
        // ":root {", "}" and the empty line do not, so they leave no entry.
        QTest::newRow("block") << ":root {\n    --n-bg: #FFF;\n\n    --n-text: #000;\n}\n"
                               << Map{{"--n-bg", "#FFF"}, {"--n-text", "#000"}};
        // The colon inside the path is followed by a slash, so it does not separate, and the
        // quotes stay part of the value.
        QTest::newRow("quotes kept") << ":root {\n--n-check: \":/icons/check.svg\";\n}"
                                     << Map{{"--n-check", "\":/icons/check.svg\""}};
        QTest::newRow("no semicolon, windows lines") << "--n-bg: #FFF\r\n--n-text: #000;\r\n"
                                                     << Map{{"--n-bg", "#FFF"}, {"--n-text", "#000"}};
        QTest::newRow("later line wins") << "--n-bg: #FFF;\n--n-bg: #222;\n" << Map{{"--n-bg", "#222"}};
        // "--n-a: b: c" gives three parts and is dropped as a whole, without disturbing the line
        // after it.
        QTest::newRow("two separators skipped") << "--n-a: b: c;\n--n-bg: #FFF;\n" << Map{{"--n-bg", "#FFF"}};
        QTest::newRow("colon without blank skipped") << "--n-a:#123;\n--n-bg: #FFF;\n" << Map{{"--n-bg", "#FFF"}};
        QTest::newRow("blank around parts trimmed") << "  --n-bg :  #FFF ;  \n" << Map{{"--n-bg", "#FFF"}};
        QTest::newRow("nothing") << "" << Map{};
    }
    void parsingThemeLines()
    {
        QFETCH(QString, text);
        QFETCH(VariableMap, expected);
        // The whole map is compared, so an entry too many fails as surely as a missing one.
        QCOMPARE(Manager::parseTheme(text), expected);
    }

    void themeFilesOfTheResources()
    {
        Manager manager;
        kavtest::registerApplicationThemes(&manager);
        QCOMPARE(manager.themes(), (QList<QString>{"dark", "light"}));
        // Registering only makes the names known; no theme is current until one is selected.
        QVERIFY(manager.currentTheme().isEmpty());
        QVERIFY(!manager.isDark());

        // Both files define the same 32 variables.
        const auto light = Manager::parseTheme(rawText(":/themes/light.css"));
        const auto dark = Manager::parseTheme(rawText(":/themes/dark.css"));
        QCOMPARE(light.size(), 32);
        // QMap returns its keys sorted, so the order of lines in the two files does not matter. A
        // variable present in only one theme would stay unreplaced in the sheet of the other.
        QCOMPARE(light.keys(), dark.keys());
        QCOMPARE(light.value("--n-check"), QStringLiteral("\":/icons/check.svg\""));
        QCOMPARE(dark.value("--n-bg"), QStringLiteral("#222"));

        // Every icon they name exists.
        for (const auto &theme : {light, dark}) {
            for (const QString &value : theme) {
                if (value.startsWith(QLatin1Char('"'))) {
                    // Drops the quote at each end: "\":/icons/check.svg\"" becomes
                    // :/icons/check.svg, a resource path QFile can look up.
                    const QString path = value.mid(1, value.size() - 2);
                    QVERIFY2(QFile::exists(path), qPrintable(path));
                }
            }
        }
    }

    void lightWithTheCustomAccent()
    {
        Manager manager;
        kavtest::registerApplicationThemes(&manager);
        manager.selectTheme(QStringLiteral("light"));
        QCOMPARE(manager.currentTheme(), QStringLiteral("light"));
        QVERIFY(!manager.isDark());
        QCOMPARE(manager.mainColor(), QColor(0x30, 0x30, 0x30));

        // The unreplaced text of both style files, used only for counting, so the order in which
        // they are joined is of no importance.
        const QString raw = rawText(":/DravisoneProStyles.css") + rawText(":/themes/vx.theme.css");
        const QString sheet = qApp->styleSheet();
        // The accent is the custom value everywhere, never the theme's.
        QVERIFY(raw.count(QStringLiteral("--n-accent")) > 0);
        // Each occurrence of the name must have become one #C44, and no other variable may bring
        // that colour in. A longer name beginning with "--n-accent" would count on both sides, as
        // the replacement works on plain text.
        QCOMPARE(sheet.count(QStringLiteral("#C44")), raw.count(QStringLiteral("--n-accent")));
        QVERIFY(!sheet.contains(QStringLiteral("#7AC")));
        // Every other variable has its light value; only names nothing
        // defines are left.
        QCOMPARE(variablesIn(sheet), (QSet<QString>{"--n-sub-background", "--n-btn-background"}));
        // The value brings its own quotes, so url(--n-check) in the file becomes a quoted url in
        // the sheet.
        QCOMPARE(sheet.count(QStringLiteral("url(\":/icons/check.svg\")")), raw.count(QStringLiteral("url(--n-check)")));
        QVERIFY(sheet.contains(QStringLiteral("font-family: 'Roboto Condensed';")));
        QVERIFY(sheet.contains(QStringLiteral("background: #F6F6F6;"))); // --n-sub-bg

        // The green fallback would show up here if the lookup failed. In the short form each digit
        // is doubled, so #C44 is CC, 44, 44.
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-accent"), Qt::green), QColor(0xCC, 0x44, 0x44));
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-bg"), Qt::green), QColor(Qt::white));
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-nothing"), Qt::green), QColor(Qt::green));
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-nothing"), QStringLiteral("x")), QStringLiteral("x"));

        // This platform has no "windowsvista"; the style whose name it
        // contains stands in.
        const QString expectedStyle = QStyleFactory::keys().contains(QStringLiteral("windowsvista"))
                                          ? QStringLiteral("windowsvista") : QStringLiteral("windows");
        QCOMPARE(installedStyle(), expectedStyle);
    }

    void darkTheme()
    {
        Manager manager;
        kavtest::registerApplicationThemes(&manager);
        manager.selectTheme(QStringLiteral("dark"));
        QVERIFY(manager.isDark());
        QCOMPARE(manager.mainColor(), QColor(Qt::white));
        // The same accent as under the light theme: the custom value stands above both.
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-accent")), QColor(0xCC, 0x44, 0x44));
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-bg")), QColor(0x22, 0x22, 0x22));
        QCOMPARE(installedStyle(), QStringLiteral("fusion"));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("url(\":/icons/check-dark.svg\")")));
    }

    void unknownNamesChangeNothingButAreAnnounced_data()
    {
        QTest::addColumn<QString>("name");
        // Theme names are case-sensitive, so "Dark" does not select "dark".
        QTest::newRow("capitalised") << "Dark";
        QTest::newRow("unregistered") << "blue";
        QTest::newRow("empty") << "";
    }
    void unknownNamesChangeNothingButAreAnnounced()
    {
        QFETCH(QString, name);
        Manager manager;
        kavtest::registerApplicationThemes(&manager);
        manager.selectTheme(QStringLiteral("light"));
        const QString sheet = qApp->styleSheet();
        const QString style = installedStyle();

        // The spy is attached after the light theme is selected, so the one signal it must count
        // belongs to the unknown name. Listeners are told about every request, even one that
        // leaves theme, sheet and style as they were.
        QSignalSpy changed(&manager, &StyleHelper::changed);
        manager.selectTheme(name);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.currentTheme(), QStringLiteral("light"));
        QVERIFY(!manager.isDark());
        QCOMPARE(qApp->styleSheet(), sheet);
        QCOMPARE(installedStyle(), style);
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-bg")), QColor(Qt::white));
    }

    void styleFilesComeInPathOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString later = dir.filePath(QStringLiteral("b.css"));
        const QString earlier = dir.filePath(QStringLiteral("a.css"));
        QVERIFY(kavtest::writeFileContent(later, "B { color: --n-text; }"));
        QVERIFY(kavtest::writeFileContent(earlier, "A { color: --n-accent; }\n"));
        const QString theme = dir.filePath(QStringLiteral("t.css"));
        QVERIFY(kavtest::writeFileContent(theme, ":root {\n--n-text: #123;\n--n-accent: #456;\n}\n"));

        Manager manager;
        // Registered in reverse on purpose: were the order of registration used, the rule for B
        // would come first in the sheet.
        manager.addStyleFile(later);
        manager.addStyleFile(earlier);
        manager.addThemeFile(theme, QStringLiteral("mine"));
        manager.selectTheme(QStringLiteral("mine"));
        // Each file's text is followed by "\r\n". The first file already ends in "\n", hence
        // "\n\r\n" after A. The accent here is the theme's #456, because this manager has no
        // custom accent.
        QCOMPARE(qApp->styleSheet(), QStringLiteral("A { color: #456; }\n\r\nB { color: #123; }\r\n"));

        // A second registration of a path replaces its text; the sheet
        // follows at the next selection only.
        QVERIFY(kavtest::writeFileContent(earlier, "A { background: --n-text; }"));
        manager.addStyleFile(earlier);
        QVERIFY(qApp->styleSheet().startsWith(QStringLiteral("A { color: #456; }")));
        manager.selectTheme(QStringLiteral("mine"));
        // The new text has no line end of its own, so only the added "\r\n" stands between the two
        // rules.
        QCOMPARE(qApp->styleSheet(), QStringLiteral("A { background: #123; }\r\nB { color: #123; }\r\n"));
    }

    void unreadableFilesRegisterNothing()
    {
        Manager manager;
        const QString missing = QStringLiteral(":/themes/missing.css");
        // This must precede the call that logs. Qt Test also fails the function if the announced
        // message never arrives, so the line checks that the message is written as well as hiding
        // it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^STYLE FILE NOT ADDED.*missing\\.css")));
        manager.addStyleFile(missing);
        manager.addThemeFile(missing, QStringLiteral("gone"));
        QVERIFY(manager.themes().isEmpty());

        QSignalSpy changed(&manager, &StyleHelper::changed);
        // The theme whose file could not be read was never registered, so its name is treated like
        // any unknown one: the signal is sent and no theme becomes current.
        manager.selectTheme(QStringLiteral("gone"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(manager.currentTheme().isEmpty());
    }

    void customValuesWinAndAreSeenAtOnce()
    {
        Manager manager;
        kavtest::registerApplicationThemes(&manager);
        manager.selectTheme(QStringLiteral("dark"));
        const QString sheet = qApp->styleSheet();

        QSignalSpy changed(&manager, &StyleHelper::changed);
        // Setting a value sends the signal by itself, and lookups return it without a new
        // selection.
        manager.setCustomValue(QStringLiteral("--n-bg"), QStringLiteral("#010203"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-bg")), QColor(1, 2, 3));
        QCOMPARE(manager.getThemeValue(QStringLiteral("--n-bg")), QStringLiteral("#010203"));
        // The installed sheet waits for the next selection.
        QCOMPARE(qApp->styleSheet(), sheet);
        // The custom value belongs to the manager and not to the dark theme, so it outlasts the
        // switch and also replaces the light background.
        manager.selectTheme(QStringLiteral("light"));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#010203")));
        QCOMPARE(manager.getThemeColor(QStringLiteral("--n-bg")), QColor(1, 2, 3));
    }

    void substitution_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "--n-x" << "#123" << "a: --n-x; b: --n-x;" << "a: #123; b: #123;";
        // A value that holds its own name is replaced once and left at that.
        QTest::newRow("value holds its name") << "--n-x" << "[--n-x]" << "a: --n-x;" << "a: [--n-x];";
        QTest::newRow("unknown name stays") << "--n-x" << "#123" << "a: --n-sub-background;"
                                            << "a: --n-sub-background;";
        // Names are plain text: a longer name that begins with a defined one
        // is hit by the shorter one.
        QTest::newRow("prefix of a longer name") << "--n-x" << "#123" << "a: --n-x-text;" << "a: #123-text;";
    }
    void substitution()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Manager manager;
        // No theme is needed for a replacement: the custom value alone is enough, and the text is
        // passed in and returned without touching the application's sheet.
        manager.setCustomValue(name, value);
        QCOMPARE(manager.replaceThemeColors(text), expected);
    }

    void customValuesComeBeforeThemeValues()
    {
        QTemporaryDir dir;
        const QString theme = dir.filePath(QStringLiteral("t.css"));
        QVERIFY(kavtest::writeFileContent(theme, "--n-a: --n-b;\n--n-b: #222;\n"));
        Manager manager;
        manager.addThemeFile(theme, QStringLiteral("t"));
        manager.selectTheme(QStringLiteral("t"));
        // With the theme's values first, the text would still be "--n-c" during that pass, then
        // turn into "--n-a" and stay there.
        manager.setCustomValue(QStringLiteral("--n-c"), QStringLiteral("--n-a"));
        // --n-c (custom) gives --n-a, the theme's --n-a gives --n-b, and the
        // theme's --n-b, coming after --n-a, gives the colour.
        QCOMPARE(manager.replaceThemeColors(QStringLiteral("--n-c")), QStringLiteral("#222"));
    }

    void choosingTheWidgetStyle_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("expected");
        // The rows give the order of choice: the wanted name itself, then an available name
        // contained in the wanted one, then some available style, and an empty string if there is
        // none.
        QTest::newRow("exact") << "windowsvista" << QStringList{"Windows", "windowsvista", "Fusion"} << "windowsvista";
        // The test is whether the available name lies within the wanted one, not the reverse, and
        // case is ignored: "Windows" is found in "windowsvista".
        QTest::newRow("contained") << "windowsvista" << QStringList{"Fusion", "Windows"} << "Windows";
        QTest::newRow("exact wins over contained") << "Fusion" << QStringList{"Windows", "Fusion"} << "Fusion";
        QTest::newRow("none matches") << "windowsvista" << QStringList{"Fusion", "Breeze"} << "Fusion";
        QTest::newRow("no styles") << "Fusion" << QStringList{} << "";
    }
    void choosingTheWidgetStyle()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, available);
        QFETCH(QString, expected);
        QCOMPARE(Manager::chooseStyle(wanted, available), expected);
    }

    // Texts and markers in a theme's accent: the accent itself where it is
    // readable, else a shade of the same hue that is, never a lighter one on
    // white or a darker one on a dark background.
    void readableShades_data()
    {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("kept");
        // By the WCAG formula #C44 has a ratio of about 4.7 to white, just above 4.5, so it is
        // kept. Against #222 it reaches only about 3.4, so the next row expects another shade.
        QTest::newRow("accent on white") << QColor("#C44") << QColor(Qt::white) << 4.5 << true;
        QTest::newRow("accent on the dark page") << QColor("#C44") << QColor("#222") << 4.5 << false;
        QTest::newRow("warning on the dark page") << QColor("#C30") << QColor("#222") << 4.5 << false;
        // Markers need only 3.0, but #115599 on #222 comes to about 2.1 and has to change. On
        // white it is about 7.6 and stays.
        QTest::newRow("marker on the dark page") << QColor("#115599") << QColor("#222") << 3.0 << false;
        QTest::newRow("marker on white") << QColor("#115599") << QColor(Qt::white) << 3.0 << true;
        QTest::newRow("pale ink on white") << QColor("#7AC") << QColor(Qt::white) << 4.5 << false;
        // A ratio of 21 exists only between pure black and pure white, so no ink can reach it on
        // #555. The row drives the search to its end.
        QTest::newRow("grey on dark grey, beyond reach") << QColor("#666") << QColor("#555") << 21.0 << false;
    }

    void readableShades()
    {
        QFETCH(QColor, ink);
        QFETCH(QColor, background);
        QFETCH(double, ratio);
        QFETCH(bool, kept);
        // The two ends of the scale: black against white gives the most, a colour against itself
        // the least.
        QCOMPARE(StyleHelper::ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(StyleHelper::ContrastRatio(background, background), 1.0);
        const QColor shade = StyleHelper::ReadableOn(ink, background, ratio);
        QCOMPARE(shade == ink, kept);
        const bool darkBackground = background.lightness() < 128;
        // Separates the rows with 3.0 and 4.5, which some shade can meet, from the one asking for
        // 21.
        if (ratio <= 7) {
            QVERIFY2(StyleHelper::ContrastRatio(shade, background) >= ratio, qPrintable(shade.name()));
            if (!kept) {
                // Both sides are booleans: on a dark background the shade must be lighter than the
                // ink, on a light one it must not be. Kept inks are left out, since their
                // lightness does not change and the comparison would fail on dark.
                QCOMPARE(shade.lightness() > ink.lightness(), darkBackground);
                // Hues are whole degrees. A difference of up to 3 passes, so a shade may move in
                // lightness but not turn into another colour.
                QVERIFY2(std::abs(shade.toHsl().hslHue() - ink.toHsl().hslHue()) <= 3, qPrintable(shade.name()));
            }
        } else {
            // Unreachable: the end of the road, white on dark, black on light.
            QCOMPARE(shade, darkBackground ? QColor(Qt::white) : QColor(Qt::black));
        }
    }

    void instanceAndItsEnum()
    {
        StyleHelper *manager = StyleHelper::Instance();
        // Repeated calls must give the same object, since values set through one pointer are read
        // through the static functions below.
        QCOMPARE(StyleHelper::Instance(), manager);
        const QMetaType type = QMetaType::fromName("StyleHelper::ColorThemeEnum");
        QVERIFY(type.isValid());
        QVERIFY(type.flags() & QMetaType::IsEnumeration);
        const QMetaEnum enumeration = QMetaEnum::fromType<StyleHelper::ColorThemeEnum>();
        // The numbers are fixed along with the names: keyToValue() gives -1 for an unknown key, so
        // a renamed entry fails here just as a reordered one does.
        QCOMPARE(enumeration.keyToValue("System"), 0);
        QCOMPARE(enumeration.keyToValue("Light"), 1);
        QCOMPARE(enumeration.keyToValue("Dark"), 2);

        // The static lookups read the instance.
        manager->setCustomValue(QStringLiteral("--n-probe"), QStringLiteral("#ABCDEF"));
        QCOMPARE(StyleHelper::ThemeColor(QStringLiteral("--n-probe")), QColor(0xAB, 0xCD, 0xEF));
        QCOMPARE(StyleHelper::ThemeValue(QStringLiteral("--n-probe")), QStringLiteral("#ABCDEF"));
        QCOMPARE(StyleHelper::ThemeColor(QStringLiteral("--n-none"), Qt::red), QColor(Qt::red));
        QCOMPARE(StyleHelper::MainColor(), manager->mainColor());
    }
};

// Creates the QApplication that the font, style and style sheet calls rely on. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_StyleHelper)
#include "tst_StyleHelper.moc"
