#include "ApplicationStartup.h"

#include "AppHelper.h"
#include "BaseDravisoneSettings.h"
#include "FileUtilities.h"
#include "FontableWidget.h"
#include "LanguageContext.h"
#include "PendingTemporaries.h"
#include "RegularFile.h"
#include "StyleHelper.h"
#include "UserNotices.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QPainter>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QTranslator>

#include <csignal>

QList<QString> ApplicationStartup::siblingNames()
{
    return {QCoreApplication::applicationName(), QStringLiteral("Harvenst"), QStringLiteral("Dravisone"),
            QStringLiteral("DravisonePro"), QStringLiteral("Pelmarondine"), QStringLiteral("Zindrapo"),
            QStringLiteral("Cobrux")};
}

QString ApplicationStartup::waitingText(const QList<QString> &programs, const QString &language)
{
    return LanguageContext::translate(QStringLiteral("ApplicationStartup"), QStringLiteral("Waiting for %1 to close…"),
                                      language)
        .arg(programs.join(QStringLiteral(", ")));
}

bool ApplicationStartup::siblingsRunning(QSplashScreen *splash, const std::function<bool()> &givenUp)
{
    // The check comes before the language is installed, and after a language
    // change the line is the first the new language shows.
    const QString settingsPath = settingsFilePath(dataFolder());
    const QString language = savedLanguage(settingsPath, defaultLanguage());
    const auto waiting = [splash, language, settingsPath](const QList<QString> &programs) {
        if (programs.isEmpty()) {
            // The warning that refuses the start comes next: in the user's
            // language, as the program would have spoken.
            const bool refused = !AppHelper::findRunningApps(siblingNames()).isEmpty();
            if (refused)
                applyLanguage(settingsPath);
            if (!splash)
                return;
            splash->clearMessage();
            // When the way is clear the splash stays up through the start-up
            // steps until the main window shows (hidden here, the screen
            // stood bare between the previous run's window and this one's);
            // before the warning that refuses the start it goes.
            if (refused)
                splash->hide();
            return;
        }
        if (!splash)
            return;
        showSplash(*splash);
        splash->showMessage(waitingText(programs, language), Qt::AlignLeft | Qt::AlignBottom, QColor(QStringLiteral("#CCCCCC")));
        QCoreApplication::processEvents();
    };
    return AppHelper::checkAndCloseIfAppsRunning(siblingNames(), SiblingRounds, waiting, givenUp);
}

void ApplicationStartup::failWritesPastFileSizeLimit()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void ApplicationStartup::useApplicationFont()
{
    // The faces once per process: the splash may need them before the other
    // steps.
    static bool registered = false;
    if (!registered) {
        registered = true;
        for (const char *face : {"Regular", "Italic", "Light", "LightItalic", "Bold", "BoldItalic"})
            QFontDatabase::addApplicationFont(
                QStringLiteral(":/Fonts/RobotoCondensed-%1.ttf").arg(QLatin1String(face)));
    }
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Roboto Condensed"));
    font.setPixelSize(16);
    QApplication::setFont(font);
}

void ApplicationStartup::registerThemes()
{
    // The first use of the manager: it takes its font variables from the
    // application font set just before.
    StyleHelper *themes = StyleHelper::Instance();
    themes->addStyleFile(QStringLiteral(":/themes/vx.theme.css"));
    themes->addStyleFile(QStringLiteral(":/DravisoneProStyles.css"));
    themes->addThemeFile(QStringLiteral(":/themes/light.css"), QStringLiteral("light"));
    themes->addThemeFile(QStringLiteral(":/themes/dark.css"), QStringLiteral("dark"));
    themes->setCustomValue(QStringLiteral("--n-accent"), QStringLiteral("#C44"));
}

void ApplicationStartup::useAnalysisPanelFont()
{
    FontableWidget::defaultFontFamily = QStringLiteral("Roboto Condensed");
    FontableWidget::defaultFontSize = 12;
}

QRect ApplicationStartup::splashVersionRect(const QSize &size)
{
    return QRect(0, size.height() - 84, size.width() - 52, 20);
}

QPixmap ApplicationStartup::splashPixmap(const QString &version)
{
    QPixmap pixmap(QStringLiteral(":/Images/kavrolinth-splash.png"));
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setPen(QColor(QStringLiteral("#CCCCCC")));
    painter.setFont(QApplication::font());
    painter.drawText(splashVersionRect(pixmap.size()), Qt::AlignRight, version);
    painter.end();
    return pixmap;
}

void ApplicationStartup::showSplash(QSplashScreen &splash)
{
    useApplicationFont();
    if (splash.pixmap().isNull())
        splash.setPixmap(splashPixmap(AppHelper::appVersion(true)));
    splash.show();
}

QString ApplicationStartup::dataFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::fromNativeSeparators(documents) + QStringLiteral("/Stelmarquin/Kavrolinth/");
}

bool ApplicationStartup::createDataFolder(const QString &folder)
{
    return FileUtilities::createIfNotExists(folder);
}

QString ApplicationStartup::settingsFilePath(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("Settings.xml");
}

QStringList ApplicationStartup::removeLeftoverTemporaries(const QString &dataFolder)
{
    PendingTemporaries::setFolder(dataFolder + QStringLiteral(".pending-writes"));
    const QStringList removed = PendingTemporaries::sweep();
    if (!removed.isEmpty())
        qDebug() << "removed what saves and exports of an ended run left:" << removed;
    return removed;
}

int ApplicationStartup::installToolkitTranslators(const QString &language)
{
    // Those of an earlier call go: a language installed later replaces them.
    static QList<QTranslator *> ours;
    for (QTranslator *translator : std::as_const(ours)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    ours.clear();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale(language);
    for (const QString &name : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(locale, name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            ours.append(translator);
        } else {
            delete translator;
        }
    }
    return int(ours.size());
}

QString ApplicationStartup::savedLanguage(const QString &settingsPath, const QString &fallback)
{
    QFile file(settingsPath);
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return fallback;
    const QString text = QString::fromUtf8(file.readAll());
    const QString open = QStringLiteral("<Language>");
    const qsizetype at = text.indexOf(open);
    if (at <= 0)
        return fallback;
    const qsizetype start = at + open.size();
    const qsizetype end = text.indexOf(QStringLiteral("</"), start);
    if (end < 0)
        return fallback;
    const QString code = text.mid(start, end - start);
    if (code.size() == 5 && code.contains(QLatin1Char('_')) && LanguageContext::hasLanguage(code))
        return code;
    return fallback;
}

QString ApplicationStartup::defaultLanguage()
{
    const int value = BaseDravisoneSettings::defaultLanguage();
    return QString::fromLatin1(QMetaEnum::fromType<BaseDravisoneSettings::DravisoneLanguage>().valueToKey(value));
}

QString ApplicationStartup::applyLanguage(const QString &settingsPath)
{
    const QString language = LanguageContext::setLanguage(savedLanguage(settingsPath, defaultLanguage()));
    // The toolkit's own texts (its dialogs' buttons) in the program's
    // language, not the system's.
    installToolkitTranslators(language);
    return language;
}

QString ApplicationStartup::prepare(QSplashScreen &splash)
{
    // Before anything is written.
    failWritesPastFileSizeLimit();
    useApplicationFont();
    registerThemes();
    useAnalysisPanelFont();
    showSplash(splash);
    QCoreApplication::processEvents();

    const QString folder = dataFolder();
    createDataFolder(folder);
    // Before the first save of this run.
    removeLeftoverTemporaries(folder);
    BaseDravisoneSettings::SettingsFilePath = settingsFilePath(folder);
    applyLanguage(BaseDravisoneSettings::SettingsFilePath);
    // After the language, so the notice is in it; before the settings are
    // read, so a damaged file set aside at once is not missed.
    UserNotices::instance()->checkDataFolder(folder);
    UserNotices::instance()->checkSettingsFile(BaseDravisoneSettings::SettingsFilePath);
    UserNotices::instance()->checkSettingsFile(
        BaseDravisoneSettings::virtualDevicesFilePath(BaseDravisoneSettings::SettingsFilePath));
    return folder;
}
