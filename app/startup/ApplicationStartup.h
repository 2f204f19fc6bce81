#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QSplashScreen;

// The steps that prepare the process before the model and the main window
// exist, in the order main() runs them: the sibling-program check, fonts,
// theme files, the analysis panels' font, the splash picture, the data
// folder and the interface language with the toolkit's own. Each step
// stands alone so tests and benchmarks can run it.
//
// GUI thread only; a QApplication must exist.
class ApplicationStartup
{
public:
    // The program's own name first, then its siblings; none may run beside it.
    static QList<QString> siblingNames();
    static constexpr int SiblingRounds = 20;

    // True when a listed program still runs after the waiting rounds; the
    // warning has been shown then and the program must not start. The wait
    // ends as soon as none runs (after a restart, once the previous run has
    // ended); while it lasts, the splash, when given, shows which programs
    // the program waits for, and it is hidden again before the warning.
    // Also true, without the warning, once `givenUp` says so while the
    // check waits (the program was asked to end meanwhile).
    static bool siblingsRunning(QSplashScreen *splash = nullptr, const std::function<bool()> &givenUp = {});
    // The line the splash shows while the program waits for those programs,
    // in `language` (a code as LanguageContext knows it).
    static QString waitingText(const QList<QString> &programs, const QString &language);

    // Lets a write past the user's file size limit (ulimit -f) fail with
    // EFBIG, told as a full disk is and leaving a record being written whole,
    // where by default the system ends the process with SIGXFSZ at once.
    static void failWritesPastFileSizeLimit();

    // Registers the six faces of "Roboto Condensed" and makes the family the
    // application font at 16 pixels. Missing faces are passed over.
    static void useApplicationFont();
    // Registers the style templates, the light and dark themes and the
    // accent with the theme manager; selects no theme.
    static void registerThemes();
    // The analysis panels' and the report's default font.
    static void useAnalysisPanelFont();

    // The splash picture with the version right-aligned in its band; a null
    // pixmap when the picture is missing.
    static QPixmap splashPixmap(const QString &version);
    // Gives the splash its picture (with the application font registered
    // first, once) and shows it.
    static void showSplash(QSplashScreen &splash);
    // Where the version is written on a splash picture of that size.
    static QRect splashVersionRect(const QSize &size);

    // The user's Documents location + "/Stelmarquin/Kavrolinth/", with "/"
    // separators and a trailing "/".
    static QString dataFolder();
    // Creates the data folder when missing; false when that failed.
    static bool createDataFolder(const QString &folder);
    // dataFolder + "Settings.xml".
    static QString settingsFilePath(const QString &dataFolder);
    // Keeps the notes of the temporaries that saves and exports write beside
    // their files in dataFolder + ".pending-writes" (PendingTemporaries), and
    // removes what a run that ended with them left, in whatever folder they
    // wrote. Returns the temporaries removed.
    static QStringList removeLeftoverTemporaries(const QString &dataFolder);

    // The toolkit's own catalogues for `language` ("ru_RU"), each installed
    // only when it loads, in place of those an earlier call installed.
    // Returns how many were installed.
    static int installToolkitTranslators(const QString &language);

    // The language code the settings file at `settingsPath` names in its
    // first <Language> element, when that is a known five-character code
    // with "_" that stands after the start of the file; else `fallback`.
    static QString savedLanguage(const QString &settingsPath, const QString &fallback);
    // The language of a program without a saved choice: the system language
    // when it is one of the program's languages, else English; the same
    // choice the settings make for their default.
    static QString defaultLanguage();
    // Installs the language the settings file names (or the default), with
    // the toolkit's catalogues of that language, and returns the code now
    // current.
    static QString applyLanguage(const QString &settingsPath);

    // Every step after the sibling check, in order: writes past the file
    // size limit made to fail, fonts, themes, the panels' font, the splash
    // (given its picture and shown), the data folder, the temporaries an
    // ended run left, the settings file's path, the language (the toolkit's
    // too) and the notice when nothing can be saved in the data folder
    // (UserNotices).
    // Returns the data folder for the model.
    static QString prepare(QSplashScreen &splash);
};
