/*
 * Sets up the font, the themes and the language the tests rely on. The application font and the
 * language are process-wide, so a call also affects the tests that run after it.
 */
#include "ThemeTestSupport.h"

#include "LanguageContext.h"
#include "StyleHelper.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace kavtest {

bool useApplicationFont()
{
    const QStringList faces{QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Light"),
                            QStringLiteral("LightItalic"), QStringLiteral("Bold"), QStringLiteral("BoldItalic")};
    for (const QString &face : faces) {
        // A negative id means the face did not load; the faces added before it stay registered,
        // but the application font is left as it was.
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/RobotoCondensed-%1.ttf").arg(face)) < 0)
            return false;
    }
    QFont font(QStringLiteral("Roboto Condensed"));
    // A size in pixels does not depend on the screen's DPI, unlike one in points.
    font.setPixelSize(16);
    QGuiApplication::setFont(font);
    return true;
}

void registerApplicationThemes(StyleHelper *manager)
{
    manager->addStyleFile(QStringLiteral(":/themes/vx.theme.css"));
    manager->addStyleFile(QStringLiteral(":/DravisoneProStyles.css"));
    manager->addThemeFile(QStringLiteral(":/themes/light.css"), QStringLiteral("light"));
    manager->addThemeFile(QStringLiteral(":/themes/dark.css"), QStringLiteral("dark"));
    manager->setCustomValue(QStringLiteral("--n-accent"), QStringLiteral("#C44"));
}

bool useEnglishCatalogues()
{
    // Set before setLanguage(), so the flag is in force when the language is chosen.
    LanguageContext::UseFilesInRootDir = false;
    return LanguageContext::setLanguage(QStringLiteral("en_US")) == QLatin1String("en_US");
}

} // namespace kavtest
