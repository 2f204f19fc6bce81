// The start-up steps before the model exists: the sibling check over an
// injected process list, fonts and themes, the splash picture with its
// version, the data folder, and the language read ahead from the settings
// file, also after a language change saved by the settings, and the removal
// of what saves of an ended run left.
#include "ApplicationStartup.h"
#include "BaseDravisoneSettings.h"
#include "ChildProcess.h"
#include "DravisoneSettings.h"
#include "FakeProcessList.h"
#include "FileUtilities.h"
#include "PendingTemporaries.h"
#include "LanguageContext.h"
#include "ScriptedMessageBoxes.h"
#include "StyleHelper.h"
#include "TemporaryFileSteps.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QStandardPaths>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

namespace {

// A save on a stick that makes no file without a name, ended as it is
// about to put the written file in its place.
class EndingBeforeThePlacing : public TemporaryFileSteps
{
public:
    // Reports what Linux reports where a filesystem has no unnamed temporary files, so that the
    // save has to go on with a named one, the kind that outlives its process.
    int createUnnamed(const QString &) override
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    // SIGKILL cannot be caught, so the process ends here with the new content written and the
    // target untouched. The return is there only because the signature needs a value.
    bool rename(const QString &, const QString &) override
    {
        ::raise(SIGKILL);
        return false;
    }
};

// Passed as the fallback where a saved language is read. No row expects it as a real code, so
// getting it back shows that nothing usable was read, which a fallback of en_US could not show.
const QString kNotSaved = QStringLiteral("xx_XX");

// The default language of this machine: Russian on a Russian system, English
// on every other.
QString expectedDefault()
{
    // Only the start of the locale's name counts, so ru_UA gives Russian just as ru_RU does.
    return QLocale::system().name().startsWith(QLatin1String("ru")) ? QStringLiteral("ru_RU")
                                                                      : QStringLiteral("en_US");
}

// The refusal of a second copy as a start without settings gives it: in the
// machine's default language.
QString refusalInTheDefaultLanguage(QString english)
{
    // Only the sentence is exchanged: the colon and the process names after it stay as they are. A
    // text holds either the singular or the plural form, so at most one of the two replacements
    // finds something.
    if (expectedDefault() == QLatin1String("ru_RU")) {
        english.replace(QStringLiteral("Cannot start because this app is already running"),
                        QStringLiteral("Невозможно запустить программу, так как уже запущена программа"));
        english.replace(QStringLiteral("Cannot start because these apps are already running"),
                        QStringLiteral("Невозможно запустить программу, так как уже запущены программы"));
    }
    return english;
}

// Notes whether the splash was out of the way when the warning came.
class WatchingBoxes : public ScriptedMessageBoxes
{
public:
    explicit WatchingBoxes(QSplashScreen &splash) : m_splash(splash) {}
    int exec(const MessageBoxRequest &request) override
    {
        // Noted before the base class takes the request, so it is the state at the moment the
        // warning is asked for, not after it was answered.
        splashHiddenAtWarning = m_splash.isHidden();
        return ScriptedMessageBoxes::exec(request);
    }
    bool splashHiddenAtWarning = false;

private:
    QSplashScreen &m_splash;
};

} // namespace

// The tests run in one process and share its application name, settings path, installed language
// and data folder. Two of them require that the data folder does not exist when they begin, so a
// test that leaves it behind makes them fail.
class tst_ApplicationStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void siblingNames();
    void siblingCheck_data();
    void siblingCheck();
    void restartWaitsOnlyForThePreviousRunAndSaysSo_data();
    void restartWaitsOnlyForThePreviousRunAndSaysSo();
    void splashHiddenBeforeTheWarning();
    void refusalSpeaksTheSavedLanguage_data();
    void refusalSpeaksTheSavedLanguage();

    void savedLanguage_data();
    void savedLanguage();
    void savedLanguageFollowsTheSettings_data();
    void savedLanguageFollowsTheSettings();
    void freshInstallTakesTheDefaultLanguage();
    void toolkitTextsFollowTheLanguage_data();
    void toolkitTextsFollowTheLanguage();

    void dataFolderUnderDocuments();
    void startRemovesWhatSavesOfAnEndedRunLeft();
    void fontsAndThemes();
    void splashShowsTheVersionInItsBand();

private:
    // The name the test program started with, put back after a test has posed as Kavrolinth.
    QString m_appName;
};

void tst_ApplicationStartup::initTestCase()
{
    m_appName = QCoreApplication::applicationName();
}

// The program is on its own list, which is how a second copy of it is noticed. The number of
// rounds is pinned here because siblingCheck() works out the full waiting time from it.
void tst_ApplicationStartup::siblingNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    QCOMPARE(ApplicationStartup::siblingNames(),
             (QList<QString>{"Kavrolinth", "Harvenst", "Dravisone", "DravisonePro", "Pelmarondine", "Zindrapo",
                             "Cobrux"}));
    QCOMPARE(ApplicationStartup::SiblingRounds, 20);
    QCoreApplication::setApplicationName(m_appName);
}

// The process list includes the program itself, so one entry of its own name is expected and does
// not count as another copy. Names are matched whole, without regard to case or a final ".exe":
// "Harvenstx" and "MyCobrux" are strangers although they contain a sibling's name. The warning
// gives the names as the process list spells them, in its order.
void tst_ApplicationStartup::siblingCheck_data()
{
    QTest::addColumn<QList<QString>>("processes");
    QTest::addColumn<QString>("warning"); // empty: the program may start
    QTest::newRow("alone") << QList<QString>{"bash", "kavrolinth", "Xorg"} << QString();
    QTest::newRow("unrelated names") << QList<QString>{"kavrolinth", "Harvenstx", "MyCobrux"} << QString();
    QTest::newRow("a second copy") << QList<QString>{"kavrolinth", "kavrolinth"}
                                   << "Cannot start because this app is already running:\nkavrolinth";
    // The first entry of the program's own name is the one left out, so the warning names
    // "kavrolinth" and not "Kavrolinth.exe".
    QTest::newRow("a copy started before")
        << QList<QString>{"Kavrolinth.exe", "kavrolinth"}
        << "Cannot start because this app is already running:\nkavrolinth";
    QTest::newRow("two siblings") << QList<QString>{"Harvenst.exe", "kavrolinth", "Cobrux", "bash"}
                                  << "Cannot start because these apps are already running:\nHarvenst.exe\nCobrux";
}

void tst_ApplicationStartup::siblingCheck()
{
    QFETCH(QList<QString>, processes);
    QFETCH(QString, warning);
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    FakeProcessList list(processes);
    ScriptedMessageBoxes boxes;
    QCOMPARE(ApplicationStartup::siblingsRunning(), !warning.isEmpty());
    QCoreApplication::setApplicationName(m_appName);
    if (warning.isEmpty()) {
        QVERIFY(boxes.shown().isEmpty());
        // With nothing in the way the start must not be held up by even one wait.
        QCOMPARE(list.waits(), 0);
        return;
    }
    // The list stays the same throughout, so the check uses up its whole time before it refuses:
    // 20 rounds of 1000 ms, 20,000 ms.
    QCOMPARE(list.waitedMilliseconds(), ApplicationStartup::SiblingRounds * 1000);
    QCOMPARE(boxes.shown().size(), 1);
    // No settings file is written here, so the warning comes in the default language.
    QCOMPARE(boxes.last().text, refusalInTheDefaultLanguage(warning));
}

void tst_ApplicationStartup::restartWaitsOnlyForThePreviousRunAndSaysSo_data()
{
    QTest::addColumn<QByteArray>("saved"); // the settings file's <Language>; null: no file
    QTest::addColumn<QString>("waiting");
    // Without a file the expected text depends on the machine, so it is chosen when the row is
    // made. The other two rows name their language, and one of them differs from the default on
    // any machine.
    QTest::newRow("no settings yet") << QByteArray()
                                     << (expectedDefault() == QLatin1String("ru_RU")
                                             ? QStringLiteral("Ожидание закрытия kavrolinth…")
                                             : QStringLiteral("Waiting for kavrolinth to close…"));
    QTest::newRow("English") << QByteArray("en_US") << QStringLiteral("Waiting for kavrolinth to close…");
    QTest::newRow("Russian") << QByteArray("ru_RU") << QStringLiteral("Ожидание закрытия kavrolinth…");
}

// After a language change the new copy starts while the old one is still
// closing: it goes on as soon as the old one has gone, and meanwhile the
// splash says what it waits for, in the language just chosen, which is
// not installed yet.
void tst_ApplicationStartup::restartWaitsOnlyForThePreviousRunAndSaysSo()
{
    QFETCH(QByteArray, saved);
    const QString folder = ApplicationStartup::dataFolder();
    const QString settings = ApplicationStartup::settingsFilePath(folder);
    // The guard below deletes the folder with all it holds, so it must not be one that was there
    // before. A folder left over could also hold settings, and the row without a file would then
    // not test that case.
    QVERIFY(!QFileInfo::exists(folder));
    // A failing QVERIFY or QCOMPARE returns from the test at once. The guard still runs then, so
    // the next row finds no folder.
    const auto removeFolder = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
    // Null, not empty, stands for "no file".
    if (!saved.isNull()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(kavtest::writeFileContent(settings, "<?xml version=\"1.0\"?>\n<DravisoneSettings>\n<Language>" + saved
                                                        + "</Language>\n</DravisoneSettings>\n"));
    }
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    FakeProcessList list({"kavrolinth", "kavrolinth"});
    // Two copies at first, and after the fourth wait only the program itself. The 400 ms expected
    // below are thus four waits of 100 ms: the check goes on at once when the old copy has gone
    // and does not finish the round of 1000 ms.
    list.setImageNamesAfterWait(4, {"kavrolinth"});
    ScriptedMessageBoxes boxes;
    QSplashScreen splash;
    QList<QString> messages;
    QList<bool> visible;
    // Visibility is noted as each message arrives, because the state after the call cannot tell
    // whether the splash was up while it waited.
    connect(&splash, &QSplashScreen::messageChanged, this, [&](const QString &message) {
        messages.append(message);
        visible.append(splash.isVisible());
    });
    const bool refused = ApplicationStartup::siblingsRunning(&splash);
    // Put back before the checks, since a failing check leaves the test at once and would let the
    // borrowed name reach the next one.
    QCoreApplication::setApplicationName(m_appName);
    QVERIFY(!refused);
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(list.waitedMilliseconds(), 400);
    QFETCH(QString, waiting);
    // Exactly two changes: the waiting text once, not again at each wait, and then the empty text
    // that clears it.
    QCOMPARE(messages, (QList<QString>{waiting, QString()}));
    QCOMPARE(visible.first(), true);
    // The splash was made without a picture, so the one it has now was given to it during the
    // check.
    QVERIFY(!splash.pixmap().isNull());
    // The splash stays up for the start-up steps, with its message gone.
    QVERIFY(splash.isVisible());
    QVERIFY(splash.message().isEmpty());
}

void tst_ApplicationStartup::splashHiddenBeforeTheWarning()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    // The first "kavrolinth" is the program itself. The sibling and the second copy are both in
    // the way, so the plural text is expected.
    FakeProcessList list({"kavrolinth", "Harvenst.exe", "kavrolinth"});
    QSplashScreen splash;
    WatchingBoxes boxes(splash);
    bool splashShown = false;
    connect(&splash, &QSplashScreen::messageChanged, this, [&](const QString &message) {
        // Clearing the message emits this signal too, with an empty text. It is passed over so
        // that the flag tells only of the time when the splash had something to say.
        if (!message.isEmpty())
            splashShown = splash.isVisible();
    });
    const bool refused = ApplicationStartup::siblingsRunning(&splash);
    QCoreApplication::setApplicationName(m_appName);
    QVERIFY(refused);
    QVERIFY(splashShown);
    // Together with splashShown this proves the order: up during the wait, hidden by the time the
    // box is asked for, so that it cannot cover the box.
    QVERIFY(boxes.splashHiddenAtWarning);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, refusalInTheDefaultLanguage(QStringLiteral(
                                    "Cannot start because these apps are already running:\nHarvenst.exe\nkavrolinth")));
}

// Whatever the machine's default is, one of the two rows differs from it, so a warning told in the
// default language would fail that row.
void tst_ApplicationStartup::refusalSpeaksTheSavedLanguage_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("warning");
    QTest::newRow("English") << QByteArray("en_US") << "Cannot start because this app is already running:\nkavrolinth";
    QTest::newRow("Russian") << QByteArray("ru_RU")
                             << "Невозможно запустить программу, так как уже запущена программа:\nkavrolinth";
}

// The warning that refuses a second copy comes before the start-up installs
// the language: it is told in the language the settings keep.
void tst_ApplicationStartup::refusalSpeaksTheSavedLanguage()
{
    QFETCH(QByteArray, saved);
    QFETCH(QString, warning);
    const QString folder = ApplicationStartup::dataFolder();
    QVERIFY(QDir().mkpath(folder));
    // However the test ends, the folder goes and both the program's own texts and the toolkit's
    // are set to English, so that the Russian row does not colour later tests.
    const auto restore = qScopeGuard([folder] {
        QDir(folder).removeRecursively();
        LanguageContext::setLanguage(QStringLiteral("en_US"));
        ApplicationStartup::installToolkitTranslators(QStringLiteral("en_US"));
    });
    QVERIFY(kavtest::writeFileContent(ApplicationStartup::settingsFilePath(folder),
                                      "<?xml version=\"1.0\"?>\n<DravisoneSettings>\n<Language>" + saved
                                          + "</Language>\n</DravisoneSettings>\n"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    FakeProcessList list({"kavrolinth", "kavrolinth"});
    ScriptedMessageBoxes boxes;
    // Called without a splash here: the wait and the refusal must work with none.
    const bool refused = ApplicationStartup::siblingsRunning();
    QCoreApplication::setApplicationName(m_appName);
    QVERIFY(refused);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, warning);
}

// The file is searched for the element rather than checked as a whole document: rows whose root
// element is never closed still give their language. The element itself has to be exact, with its
// closing tag, the right case and a code the program knows. Anything else gives the caller's
// fallback.
void tst_ApplicationStartup::savedLanguage_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("expected");
    const QByteArray head = "<?xml version=\"1.0\"?>\n<DravisoneSettings>\n";
    QTest::newRow("en_US") << head + "<Language>en_US</Language>\n</DravisoneSettings>" << "en_US";
    QTest::newRow("ru_RU") << head + "<HPF>0.5</HPF><Language>ru_RU</Language>" << "ru_RU";
    QTest::newRow("first element counts")
        << head + "<Language>ru_RU</Language><Language>en_US</Language>" << "ru_RU";
    // "en-US" has the right length but the wrong separator, "en_USA" is one character too long,
    // and "de_DE" has the right form but is no language of the program. None of them is bent to
    // the nearest known code.
    QTest::newRow("hyphen") << head + "<Language>en-US</Language>" << kNotSaved;
    QTest::newRow("six characters") << head + "<Language>en_USA</Language>" << kNotSaved;
    QTest::newRow("unknown code") << head + "<Language>de_DE</Language>" << kNotSaved;
    QTest::newRow("number") << head + "<Language>1</Language>" << kNotSaved;
    // The same element is accepted after the head but not as the very first thing in the file.
    QTest::newRow("at the very start") << QByteArray("<Language>ru_RU</Language>") << kNotSaved;
    QTest::newRow("no element") << head + "<HPF>0.5</HPF></DravisoneSettings>" << kNotSaved;
    QTest::newRow("unclosed") << head + "<Language>ru_RU" << kNotSaved;
    QTest::newRow("other case") << head + "<language>ru_RU</language>" << kNotSaved;
    // An empty but not null array, so a file of no bytes is written. The next row is null and
    // leaves the path without a file.
    QTest::newRow("empty file") << QByteArray("") << kNotSaved;
    QTest::newRow("no file") << QByteArray() << kNotSaved;
}

void tst_ApplicationStartup::savedLanguage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    if (!content.isNull())
        QVERIFY(kavtest::writeFileContent(path, content));
    QCOMPARE(ApplicationStartup::savedLanguage(path, kNotSaved), expected);
}

void tst_ApplicationStartup::savedLanguageFollowsTheSettings_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("code");
    QTest::newRow("Russian") << int(BaseDravisoneSettings::ru_RU) << "ru_RU";
    QTest::newRow("English") << int(BaseDravisoneSettings::en_US) << "en_US";
}

void tst_ApplicationStartup::savedLanguageFollowsTheSettings()
{
    // What the language question saves before it restarts is what the next
    // start reads ahead.
    QFETCH(int, language);
    QFETCH(QString, code);
    QTemporaryDir dir;
    // The path is static and read by the settings object, so it has to be set before that object
    // is made.
    BaseDravisoneSettings::SettingsFilePath = ApplicationStartup::settingsFilePath(dir.path() + QLatin1Char('/'));
    {
        // The object lives only in this block, so what is read ahead afterwards can come only from
        // the file.
        DravisoneSettings settings;
        settings.reload();
        // The other language is set first, so that the second call is a real change even when the
        // loaded settings already hold the wanted one: for language 1 it sets 0 and then 1.
        settings.setLanguage(BaseDravisoneSettings::DravisoneLanguage(language == 0 ? 1 : 0));
        settings.setLanguage(BaseDravisoneSettings::DravisoneLanguage(language));
        settings.save();
    }
    QCOMPARE(ApplicationStartup::savedLanguage(BaseDravisoneSettings::SettingsFilePath, kNotSaved), code);
    // The folder it points into is deleted when the test ends.
    BaseDravisoneSettings::SettingsFilePath.clear();
}

void tst_ApplicationStartup::freshInstallTakesTheDefaultLanguage()
{
    QTemporaryDir dir;
    // The folder is new and nothing is written to this path, which is the state of a first start.
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    QCOMPARE(ApplicationStartup::defaultLanguage(), expectedDefault());
    // The returned code and the installed language are checked separately: one is what was chosen,
    // the other what the program's texts now use.
    QCOMPARE(ApplicationStartup::applyLanguage(path), expectedDefault());
    QCOMPARE(LanguageContext::currentLanguage(), expectedDefault());

    // The settings made afterwards agree with what is on screen.
    BaseDravisoneSettings::SettingsFilePath = path;
    {
        DravisoneSettings settings;
        settings.reload();
        // valueToKey() turns the enum value into its name, such as "en_US", which can be compared
        // with the language code. For a value outside the enum it gives null, and the comparison
        // fails.
        QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<BaseDravisoneSettings::DravisoneLanguage>().valueToKey(
                     settings.getLanguage())),
                 expectedDefault());
    }
    BaseDravisoneSettings::SettingsFilePath.clear();
}

// One of the two rows differs from the system's language on any machine, so texts that followed
// the system would fail it.
void tst_ApplicationStartup::toolkitTextsFollowTheLanguage_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Russian") << QByteArray("ru_RU") << QStringLiteral("Да") << QStringLiteral("Отмена");
    QTest::newRow("English") << QByteArray("en_US") << QStringLiteral("Yes") << QStringLiteral("Cancel");
}

// The toolkit's own dialogs (file dialogs, standard buttons) speak the
// program's language, whatever the system's.
void tst_ApplicationStartup::toolkitTextsFollowTheLanguage()
{
    QFETCH(QByteArray, saved);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    QVERIFY(kavtest::writeFileContent(path, "<?xml version=\"1.0\"?>\n<DravisoneSettings>\n<Language>" + saved
                                                + "</Language>\n</DravisoneSettings>\n"));
    // Set up before the language is applied, so that a failing check below cannot leave the
    // toolkit in Russian.
    const auto back = qScopeGuard([] {
        LanguageContext::setLanguage(QStringLiteral("en_US"));
        ApplicationStartup::installToolkitTranslators(QStringLiteral("en_US"));
    });
    QCOMPARE(ApplicationStartup::applyLanguage(path), QString::fromLatin1(saved));
    // Made only after the language is applied, because a standard button gets its text when the
    // box creates it.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::Cancel);
    // Button texts may carry an "&" that marks the shortcut letter, as in "&Yes". It is taken out,
    // so that only the words are compared.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), yes);
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
}

void tst_ApplicationStartup::dataFolderUnderDocuments()
{
    const QString documents =
        QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Qt gives an empty string when it cannot determine the location. The path expected below
    // would then start at the root.
    QVERIFY(!documents.isEmpty());
    const QString folder = ApplicationStartup::dataFolder();
    QCOMPARE(folder, documents + QStringLiteral("/Stelmarquin/Kavrolinth/"));
    QVERIFY(!folder.contains(QLatin1Char('\\')));
    QCOMPARE(ApplicationStartup::settingsFilePath(folder), folder + QStringLiteral("Settings.xml"));

    // Needed so that the first createDataFolder() really has something to create.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(ApplicationStartup::createDataFolder(folder));
    QVERIFY(QFileInfo(folder).isDir());
    // A folder that is already there counts as success, as it has to on every start after the
    // first.
    QVERIFY(ApplicationStartup::createDataFolder(folder));
    // Removes the innermost folder only. Its parent stays, which does no harm to the tests that
    // ask for the data folder to be absent.
    QVERIFY(QDir(folder).removeRecursively());
}

// A run killed while it saved a file on the desktop left the written copy
// beside it under a temporary's name: the next start removes it and leaves
// the user's file as it was.
void tst_ApplicationStartup::startRemovesWhatSavesOfAnEndedRunLeft()
{
    // Two separate folders: one for the program's data, the other where the user's file lies.
    QTemporaryDir data;
    QTemporaryDir desktop;
    QVERIFY(data.isValid() && desktop.isValid());
    const QString dataFolder = data.path() + QStringLiteral("/");
    const QString report = desktop.filePath(QStringLiteral("report.pdf"));
    QVERIFY(kavtest::writeFileContent(report, "the user's report"));
    // The save kills the process it runs in, so it runs in a child. The parent knows nothing of
    // the temporary from its own memory, just as the next start would not, and must find it from
    // what the child left on disk.
    QCOMPARE(kavtest::runInChild([&] {
                 ApplicationStartup::removeLeftoverTemporaries(dataFolder);
                 EndingBeforeThePlacing steps;
                 // Installed after the clean-up, so that the clean-up itself works with the
                 // ordinary file steps.
                 TemporaryFileSteps::install(&steps);
                 FileUtilities::replaceFile(report, "a new report");
             }),
             kavtest::ChildEnd::Killed);
    // Hidden files are listed as well, since a temporary's name may begin with a dot.
    const QStringList left = QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 2);
    // The listing is sorted by name, so either entry can come first. The one that is not the
    // report is the temporary.
    const QString temporary = desktop.filePath(left.at(0) == QStringLiteral("report.pdf") ? left.at(1) : left.at(0));

    // The result lists the removed paths. It must be just this one, although only the data folder
    // is given and the file lies on the desktop.
    QCOMPARE(ApplicationStartup::removeLeftoverTemporaries(dataFolder), QStringList{temporary});
    QCOMPARE(QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
    QCOMPARE(kavtest::fileContent(report), QByteArray("the user's report"));
    // Takes the static setting off the data folder, which is deleted when the test ends.
    PendingTemporaries::setFolder(QString());
}

void tst_ApplicationStartup::fontsAndThemes()
{
    ApplicationStartup::useApplicationFont();
    QCOMPARE(QApplication::font().family(), QStringLiteral("Roboto Condensed"));
    // pixelSize() is -1 for a font sized in points, so this also shows that the size was set in
    // pixels.
    QCOMPARE(QApplication::font().pixelSize(), 16);

    ApplicationStartup::registerThemes();
    StyleHelper *themes = StyleHelper::Instance();
    QCOMPARE(themes->themes(), (QList<QString>{"dark", "light"}));
    // A theme value can be read although no theme has been selected: the last check shows that
    // registering the themes selects none of them.
    QCOMPARE(StyleHelper::ThemeValue(QStringLiteral("--n-accent")), QStringLiteral("#C44"));
    QVERIFY(themes->currentTheme().isEmpty());
}

void tst_ApplicationStartup::splashShowsTheVersionInItsBand()
{
    ApplicationStartup::useApplicationFont();
    const QPixmap plain(QStringLiteral(":/Images/kavrolinth-splash.png"));
    QVERIFY(!plain.isNull());
    // Both pictures are brought to one format, so that pixel() values can be compared bit for bit.
    const QImage before = plain.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage after =
        ApplicationStartup::splashPixmap(QStringLiteral("12.34.56")).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(after.size(), before.size());
    const QRect band = ApplicationStartup::splashVersionRect(before.size());
    // For a picture of 600 by 400 this is QRect(0, 316, 548, 20): the rows 316 to 335, ending 52
    // pixels short of the right edge.
    QCOMPARE(band, QRect(0, before.height() - 84, before.width() - 52, 20));

    // Only the band changes, and the text ends at its right edge.
    QRect changed;
    // Joins the differing pixels into their bounding rectangle. It starts out empty and stays so
    // when the pictures are the same, which the next check catches.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isEmpty());
    QVERIFY2(band.contains(changed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(changed.x()).arg(changed.y())
                                                    .arg(changed.width()).arg(changed.height())));
    // The last glyph may end up to 3 pixels before the edge. In a band 548 wide the change has to
    // end at 544 to 547 and begin after 274, so a centred or left-aligned text fails.
    QVERIFY(changed.right() >= band.right() - 3);
    QVERIFY(changed.left() > band.width() / 2);
}

// Makes a full QApplication, which the splash, fonts and message boxes need. The moc file is
// included below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_ApplicationStartup)
#include "tst_ApplicationStartup.moc"
