// What the user is told about the program's files without a modal box: a
// damaged settings file set aside before it is written over (Settings.xml,
// VirtualDevices.xml, which the model rewrites at start with device debugging
// on), a record's settings file nothing could be read of, and a data folder
// where nothing can be saved. The notices show in the
// main window's notice bar, once each, in English and Russian.
#include "ApplicationStartup.h"
#include "DamagedSettingsFiles.h"
#include "BaseDravisoneSettings.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "GeneratorModelFixture.h"
#include "LanguageContext.h"
#include "NoticeBar.h"
#include "NoticeBarLook.h"
#include "PageDevice.h"
#include "PaintTestSupport.h"
#include "SettingsSaves.h"
#include "SettingsTextScan.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "UnprivilegedUser.h"
#include "ThemeTestSupport.h"
#include "UserNotices.h"
#include "VirtualDevicesSettings.h"
#include "ZipJournalNotices.h"
#include "ZipLeftoverSweep.h"

#include <QPushButton>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

QByteArray fileContent(const QString &path)
{
    SettingsSaves::settle(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's start-up steps up to the model, with HOME at `home`; the
// environment and the settings path as they were afterwards. Returns the
// data folder.
QString prepareUnder(const QString &home)
{
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray documents = qgetenv("XDG_DOCUMENTS_DIR");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    QSplashScreen splash;
    const QString folder = ApplicationStartup::prepare(splash);
    splash.close();
    qputenv("HOME", oldHome);
    if (!documents.isNull())
        qputenv("XDG_DOCUMENTS_DIR", documents);
    if (!config.isNull())
        qputenv("XDG_CONFIG_HOME", config);
    BaseDravisoneSettings::SettingsFilePath.clear();
    return folder;
}

} // namespace

class tst_UserNotices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void damagedFilesAreSetAsideAndTold_data();
    void damagedFilesAreSetAsideAndTold();
    void unreadFileIsToldUntilSetAside();
    void unwritableDataFolderIsToldOnce_data();
    void unwritableDataFolderIsToldOnce();
    void startUpTellsOfAnUnwritableHome();
    void settingsFileThatIsNoFileIsToldOnce_data();
    void settingsFileThatIsNoFileIsToldOnce();
    void barShowsAndCloses();
    void readOnlySettingsFileIsToldOnceUntilASaveWorks_data();
    void readOnlySettingsFileIsToldOnceUntilASaveWorks();
    void zipJournalLeftAsItIsIsTold();
    void look_data();
    void look();
};

void tst_UserNotices::initTestCase()
{
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

void tst_UserNotices::init()
{
    UserNotices::instance()->clear();
}

void tst_UserNotices::cleanup()
{
    UserNotices::instance()->clear();
}

void tst_UserNotices::damagedFilesAreSetAsideAndTold_data()
{
    QTest::addColumn<QString>("damaged");    // the file cut short
    QTest::addColumn<bool>("writtenAtStart"); // else by the first change
    QTest::newRow("Settings.xml cut short") << "Settings.xml" << false;
    QTest::newRow("VirtualDevices.xml with device debugging") << "VirtualDevices.xml" << true;
}

void tst_UserNotices::damagedFilesAreSetAsideAndTold()
{
    QFETCH(QString, damaged);
    QFETCH(bool, writtenAtStart);
    kavtest::GeneratorModelFixture fixture;
    QVERIFY(fixture.isValid());
    // Device debugging on, the virtual devices off: the model puts them in
    // step at start and saves the virtual devices' file.
    const QByteArray settings = "<?xml version=\"1.0\"?>\n<DravisoneSettings>\n<DeviceDebug>true</DeviceDebug>\n"
                                "<HPF>0.7</HPF>\n<LPF>33</LP";
    const QByteArray virtualDevices = "<?xml version=\"1.0\"?>\n<VirtualDevicesSettings>\n<IsEnabled>false</IsEnabled>\n"
                                      "<GeneratorChannelNames>ECG</GeneratorChannelNames>\n<GeneratorSampl";
    const QString folder = fixture.dataFolder();
    QVERIFY(kavtest::writeFileContent(folder + "Settings.xml",
                                      damaged == "Settings.xml" ? settings : settings.left(settings.indexOf("<LPF>"))
                                                                                 + "</DravisoneSettings>\n"));
    QVERIFY(kavtest::writeFileContent(folder + "VirtualDevices.xml",
                                      damaged == "VirtualDevices.xml" ? virtualDevices
                                                                       : QByteArray("<VirtualDevicesSettings>"
                                                                                    "<IsEnabled>true</IsEnabled><Generator"
                                                                                    "ChannelNames>ECG</GeneratorChannel"
                                                                                    "Names></VirtualDevicesSettings>")));
    const QByteArray original = fileContent(folder + damaged);

    auto model = std::make_unique<DravisoneModel>(folder);
    kavtest::deliverQueued();
    QCOMPARE(model->settings()->getHPF(), 0.7);
    QCOMPARE(model->settings()->virtualDevicesSettings()->getGeneratorChannelNames(), QStringLiteral("ECG"));
    if (!writtenAtStart) {
        QVERIFY(UserNotices::instance()->notices().isEmpty());
        QCOMPARE(fileContent(folder + damaged), original);
        model->settings()->setBSF(60);
    }
    const QString copy = folder + damaged + ".damaged";
    QCOMPARE(fileContent(copy), original);
    QCOMPARE(UserNotices::instance()->notices(),
             QList<QString>{UserNotices::damagedText(folder + damaged, copy)});
    QVERIFY(UserNotices::instance()->notices().first().contains(QDir::toNativeSeparators(copy)));
    // What was read before the damage is in the new file.
    const QByteArray rewritten = fileContent(folder + damaged);
    QVERIFY(rewritten.contains(damaged == "Settings.xml" ? "<HPF>0.7</HPF>" : "<GeneratorChannelNames>ECG<"));
    model->settings()->setBSF(55);
    QCOMPARE(UserNotices::instance()->notices().size(), 1);
}

// A record's settings file nothing could be read of (a document type in
// it), which the records tree reads again at each refresh: told once, by
// the reason, and in its place the notice of its copy once it is set aside.
void tst_UserNotices::unreadFileIsToldUntilSetAside()
{
    const QString file = QStringLiteral("/records/R.edf.settings");
    const QString why = QStringLiteral("it declares a document type, which the program's settings files never hold");
    DamagedSettingsFiles::instance()->announceUnread(file, why);
    DamagedSettingsFiles::instance()->announceUnread(file, why);
    QCOMPARE(UserNotices::instance()->notices(), QList<QString>{UserNotices::unreadText(file, why)});
    QVERIFY(UserNotices::unreadText(file, why).contains(why));
    // Read again for another reason: the notice says that one.
    DamagedSettingsFiles::instance()->announceUnread(file, QStringLiteral("Permission denied"));
    QCOMPARE(UserNotices::instance()->notices(),
             QList<QString>{UserNotices::unreadText(file, QStringLiteral("Permission denied"))});
    DamagedSettingsFiles::instance()->announce(file, file + QStringLiteral(".damaged"));
    QCOMPARE(UserNotices::instance()->notices(),
             QList<QString>{UserNotices::damagedText(file, file + QStringLiteral(".damaged"))});
}

void tst_UserNotices::unwritableDataFolderIsToldOnce_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<bool>("writable");
    QTest::newRow("writable") << "folder" << true;
    QTest::newRow("missing, under a file") << "under a file" << false;
    QTest::newRow("a file in its place") << "file" << false;
}

void tst_UserNotices::unwritableDataFolderIsToldOnce()
{
    QFETCH(QString, make);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    QVERIFY(kavtest::writeFileContent(dir.filePath("file"), "x"));
    const QString folder = make == "folder"         ? dir.path() + "/"
                           : make == "under a file" ? dir.filePath("file") + "/Documents/Stelmarquin/Kavrolinth/"
                                                    : dir.filePath("file");
    QCOMPARE(UserNotices::instance()->checkDataFolder(folder), writable);
    QCOMPARE(UserNotices::instance()->checkDataFolder(folder), writable);
    if (writable) {
        QVERIFY(UserNotices::instance()->notices().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
        return;
    }
    QCOMPARE(UserNotices::instance()->notices(), QList<QString>{UserNotices::unwritableText(folder)});
    QVERIFY(UserNotices::instance()->notices().first().contains(QDir::toNativeSeparators(folder)));
}

// A HOME under which nothing can be made: the start goes on and says so.
void tst_UserNotices::startUpTellsOfAnUnwritableHome()
{
    QTemporaryDir dir;
    QVERIFY(kavtest::writeFileContent(dir.filePath("file"), "x"));
    const QString folder = prepareUnder(dir.filePath("file") + "/home");
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
    QVERIFY2(folder.startsWith(dir.filePath("file")), qPrintable(folder));
    QCOMPARE(UserNotices::instance()->notices(), QList<QString>{UserNotices::unwritableText(folder)});
}

void tst_UserNotices::settingsFileThatIsNoFileIsToldOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // what takes the file's place
    QTest::newRow("Settings.xml, a folder") << "Settings.xml" << "folder";
    QTest::newRow("VirtualDevices.xml, a folder") << "VirtualDevices.xml" << "folder";
    QTest::newRow("Settings.xml, a FIFO") << "Settings.xml" << "fifo";
    QTest::newRow("Settings.xml, a file") << "Settings.xml" << "file";
}

// Something other than a file where a settings file goes: the program
// starts with the defaults, and the user is told once that nothing will be
// saved, naming the file.
void tst_UserNotices::settingsFileThatIsNoFileIsToldOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QTemporaryDir home;
    const QString data = home.path() + "/Documents/Stelmarquin/Kavrolinth/";
    const QString file = data + name;
    QVERIFY(QDir().mkpath(data));
    if (kind == "folder")
        QVERIFY(QDir().mkdir(file));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else
        QVERIFY(kavtest::writeFileContent(file, "<DravisoneSettings><HPF>0.7</HPF></DravisoneSettings>"));
    const QString folder = prepareUnder(home.path());
    QCOMPARE(folder, data);
    if (kind == "file") {
        QVERIFY(UserNotices::instance()->notices().isEmpty());
        return;
    }
    const QString notice = UserNotices::notAFileText(file, kind == "folder" ? "a folder" : "a FIFO");
    QCOMPARE(UserNotices::instance()->notices(), QList<QString>{notice});
    QVERIFY(notice.contains(QDir::toNativeSeparators(file)));
    QVERIFY2(notice.contains(kind == "folder" ? "is a folder, not a file" : "(a FIFO)"), qPrintable(notice));

    // A second start in the same process tells it no second time.
    prepareUnder(home.path());
    QCOMPARE(UserNotices::instance()->notices(), QList<QString>{notice});
}

// The main window's bar shows the notices there are when it is made and each
// new one as it comes, once; closed, it stays closed until the next.
void tst_UserNotices::barShowsAndCloses()
{
    kavtest::GeneratorModelFixture fixture;
    QVERIFY(fixture.isValid());
    const auto makeWindow = [&fixture] {
        return std::unique_ptr<DravisoneMainWindow, void (*)(DravisoneMainWindow *)>(
            new DravisoneMainWindow(fixture.makeModel().release(), nullptr), [](DravisoneMainWindow *window) {
                delete window;
                kavtest::deliverQueued();
            });
    };
    UserNotices::instance()->add(QStringLiteral("first"));
    {
        auto window = makeWindow();
        NoticeBar *bar = window->noticeBar();
        QCOMPARE(bar->messages(), QStringList{"first"});
        QVERIFY(!bar->isHidden());
        UserNotices::instance()->add(QStringLiteral("second"));
        UserNotices::instance()->add(QStringLiteral("first"));
        QCOMPARE(bar->messages(), (QStringList{"first", "second"}));
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QVERIFY(bar->isHidden());
        QVERIFY(bar->messages().isEmpty());
        UserNotices::instance()->add(QStringLiteral("third"));
        QCOMPARE(bar->messages(), QStringList{"third"});
        QVERIFY(!bar->isHidden());
    }

    // No notices: no bar.
    UserNotices::instance()->clear();
    auto window = makeWindow();
    QVERIFY(window->noticeBar()->isHidden());
}

void tst_UserNotices::readOnlySettingsFileIsToldOnceUntilASaveWorks_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Settings.xml") << "Settings.xml";
    QTest::newRow("VirtualDevices.xml") << "VirtualDevices.xml";
}

// Every change of a setting looks applied while its file cannot be written:
// the bar says so with the file and the system's reason, once until a save
// works again, which takes the notice away, and again when saving fails
// anew.
void tst_UserNotices::readOnlySettingsFileIsToldOnceUntilASaveWorks()
{
    QFETCH(QString, name);
    kavtest::GeneratorModelFixture fixture;
    QVERIFY(fixture.isValid());
    const QString file = fixture.dataFolder() + name;
    auto *window = new DravisoneMainWindow(fixture.makeModel().release(), nullptr);
    auto deleteWindow = qScopeGuard([window] {
        delete window;
        kavtest::deliverQueued();
    });
    QVERIFY(QFileInfo(file).isFile());
    DravisoneSettings *settings = window->model()->settings();
    VirtualDevicesSettings *devices = settings->virtualDevicesSettings();
    const auto change = [&](int step) {
        if (name == "Settings.xml")
            settings->setBSF(50 + step);
        else
            devices->setGeneratorAmplitude(300 + step);
        kavtest::deliverQueued();
    };
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString told = UserNotices::unsavedText(file, QString::fromLocal8Bit(std::strerror(EACCES)));
    NoticeBar *bar = window->noticeBar();
    {
        const kavtest::UnprivilegedUser user({fixture.dataFolder()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        QVERIFY(QFile::setPermissions(file, readOnly));
        change(1);
        QTRY_COMPARE(UserNotices::instance()->notices(), QList<QString>{told});
        change(2);
        change(3);
        QCOMPARE(bar->messages(), QStringList{told});
        QVERIFY(told.contains(QDir::toNativeSeparators(file)));

        // Writable again: the next change is saved and the notice that the
        // changes would be lost goes; a later failure is news again, told
        // once.
        QVERIFY(QFile::setPermissions(file, readOnly | QFileDevice::WriteOwner));
        change(4);
        QTRY_VERIFY(fileContent(file).contains(name == "Settings.xml" ? "<BSF>54</BSF>" : "<GeneratorAmplitude>304</"));
        QTRY_VERIFY(UserNotices::instance()->notices().isEmpty());
        QCOMPARE(bar->messages(), QStringList());
        QVERIFY(!bar->isVisibleTo(window));
        QVERIFY(QFile::setPermissions(file, readOnly));
        change(5);
        QTRY_COMPARE(bar->messages(), QStringList{told});
        change(6);
        QCOMPARE(bar->messages(), QStringList{told});
        QVERIFY(bar->isVisibleTo(window));
        QVERIFY(QFile::setPermissions(file, readOnly | QFileDevice::WriteOwner));
    }
}

// The start's clean-up of the records folder leaves a zip transfer's
// journal as it is when another user could have written it: the notice bar
// names it and the files of its record, once, however often it is met.
void tst_UserNotices::zipJournalLeftAsItIsIsTold()
{
    QTemporaryDir dir;
    const QString temporary = dir.filePath(".import-documentation-0");
    const QString place = dir.filePath("R.edf");
    QVERIFY(kavtest::writeFileContent(place, "old signal"));
    QVERIFY(kavtest::writeFileContent(temporary, "new signal"));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(temporary).constData(), &status), 0);
    const QString journal = dir.filePath(".import-documentation.journal");
    QVERIFY(kavtest::writeFileContent(journal, "kavrolinth zip journal 1\nmade\t" + QFile::encodeName(temporary)
                                                   + "\nfile\t0\t" + QFile::encodeName(temporary) + "\t"
                                                   + QFile::encodeName(place) + "\t" + QFile::encodeName(temporary)
                                                   + ".old\t" + QByteArray::number(quint64(status.st_dev)) + "\t"
                                                   + QByteArray::number(quint64(status.st_ino)) + "\n"));
    QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup));
    QObject records;
    for (int start = 0; start < 2; ++start) {
        ZipLeftoverSweep::start(&records, dir.path());
        QVERIFY(QTest::qWaitFor([&] { return records.findChildren<ZipLeftoverSweep *>().isEmpty(); }, 20000));
    }
    kavtest::deliverQueued();
    QCOMPARE(UserNotices::instance()->notices(),
             QList<QString>{ZipJournalNotices::untrustedText(journal, {place}, true)});
    QCOMPARE(kavtest::fileContent(temporary), QByteArray("new signal"));
}

void tst_UserNotices::look_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("liveSwitch");
    QTest::addColumn<QString>("language");
    QTest::newRow("light") << "light" << false << "en_US";
    QTest::newRow("dark after a live switch") << "dark" << true << "en_US";
    QTest::newRow("dark built fresh") << "dark" << false << "en_US";
    QTest::newRow("light, Russian") << "light" << false << "ru_RU";
}

// The bar over the device page at the size of a laptop screen: every
// notice readable in full, the rest of the window in its place.
void tst_UserNotices::look()
{
    QFETCH(QString, theme);
    QFETCH(bool, liveSwitch);
    QFETCH(QString, language);
    QCOMPARE(LanguageContext::setLanguage(language), language);
    kavtest::GeneratorModelFixture fixture;
    QVERIFY(fixture.isValid());
    const QString folder = QDir::fromNativeSeparators(QDir::homePath()) + "/Documents/Stelmarquin/Kavrolinth/";
    UserNotices::instance()->add(UserNotices::unwritableText(folder));
    UserNotices::instance()->add(
        UserNotices::damagedText(folder + "VirtualDevices.xml", folder + "VirtualDevices.xml.damaged"));
    UserNotices::instance()->add(UserNotices::notAFileText(folder + "Settings.xml", "a folder"));
    UserNotices::instance()->add(UserNotices::unreadText(folder + "Records/R.edf.settings",
                                                         SettingsTextScan::documentTypeRefusal()));
    auto *window = new DravisoneMainWindow(fixture.makeModel().release(), nullptr);
    auto deleteWindow = qScopeGuard([window] {
        delete window;
        kavtest::deliverQueued();
    });
    window->model()->settings()->setColorTheme(theme == "dark" && !liveSwitch ? StyleHelper::Dark
                                                                                : StyleHelper::Light);
    kavtest::deliverQueued();
    window->showNormal();
    window->resize(1280, 720);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (liveSwitch) {
        window->model()->settings()->setColorTheme(StyleHelper::Dark);
        kavtest::deliverQueued();
    }
    kavtest::deliverQueued();
    NoticeBar *bar = window->noticeBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->messages().size(), 4);
    const QImage image = kavtest::grabImage(window);
    const QString file = QCoreApplication::applicationDirPath()
                         + QStringLiteral("/look-notices-%1%2-%3.png")
                               .arg(theme, liveSwitch ? QStringLiteral("-live") : QString(), language);
    QVERIFY2(image.save(file), qPrintable(file));

    // Every line wraps inside the bar, white on the accent colour, and the
    // close button reads whole in the language.
    const QString problem = kavtest::noticeBarLookProblem(image, bar, window);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The pages start below the bar.
    const QWidget *page = window->devicePage();
    QVERIFY(page->mapTo(window, QPoint()).y() >= bar->mapTo(window, QPoint()).y() + bar->height());

    window->model()->settings()->setColorTheme(StyleHelper::Light);
    kavtest::deliverQueued();
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

QTEST_MAIN(tst_UserNotices)
#include "tst_UserNotices.moc"
