/*
 * Tests AutorunHelper, which registers a program to start with the user's session, through the
 * AutorunPlatform it reads and writes entries with. Most tests run on a fake platform holding the
 * entries in a map, which they inspect or alter behind the helper's back. The xdg tests use
 * XdgAutorunPlatform and real .desktop files below XDG_CONFIG_HOME instead. init() makes a new
 * program folder and installs a new fake as the current platform before a test, and cleanup()
 * uninstalls it, because the static functions of AutorunHelper work on that shared current
 * platform.
 */
#include <QtTest>

#include "AutorunHelper.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "XdgAutorunPlatform.h"

namespace {

// Entries in memory, stored the way the Windows registry holds them; the
// registration program is whatever the test makes of onStart.
class FakeAutorunPlatform : public AutorunPlatform
{
public:
    // Wraps the path in plain quotes with no escaping, so a test can build the expected command by
    // hand.
    QString commandFor(const QString &absolutePath) const override
    {
        return QLatin1Char('"') + absolutePath + QLatin1Char('"');
    }
    // An absent entry gives an invalid QVariant, which keeps it distinct from an entry holding an
    // empty string.
    QVariant entry(const QString &name) const override
    {
        return entries.contains(name) ? QVariant(entries.value(name)) : QVariant();
    }
    bool writeEntry(const QString &name, const QString &command) override
    {
        if (readOnly)
            return false;
        entries.insert(name, command);
        return true;
    }
    // Success means the entry is gone afterwards, not that something was removed: an absent name
    // gives true even when readOnly, a present one then gives false.
    bool removeEntry(const QString &name) override
    {
        if (!readOnly)
            entries.remove(name);
        return !entries.contains(name);
    }
    bool startRegistrationProgram(const QStringList &arguments) override
    {
        // Noted before the check of onStart, so a test can compare the arguments of a start that
        // failed too.
        started.append(arguments);
        if (!onStart)
            return false;
        onStart(arguments);
        return true;
    }
    // The change registrationProgram() delays by 30 ms has to arrive within this wait.
    int registrationTimeout() const override { return 300; }

    // Keyed by the program's file name with its suffix, such as "Kavrolinth.exe"; the value is the
    // whole command.
    QMap<QString, QString> entries;
    // Makes writes and removals fail; tests can still change entries directly.
    bool readOnly = false;
    QList<QStringList> started;
    // Left empty, it stands for a registration program that cannot be started.
    std::function<void(const QStringList &)> onStart;
};

} // namespace

class tst_AutorunHelper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Qt Test calls this after a failed test as well, so a platform set by one test does not stay
    // current for the next.
    void cleanup() { AutorunPlatform::setCurrent(nullptr); }

    void describesTheProgram();
    void registersAndUnregisters();
    void entryOfAnotherProgramIsNotOurs();
    void missingProgramChangesNothing();
    void failedWriteIsReported();
    void staticsUseTheCurrentPlatform();
    void registrationProgram_data();
    void registrationProgram();

    void xdgEntryRoundTrip_data();
    void xdgEntryRoundTrip();
    void xdgEntryFile();
    void xdgHiddenOrForeignEntries();
    void xdgEntryOnAFullDisk();
    void xdgRegistrationProgramIsMissing();

private:
    QString makeProgram(const QString &relative);

    // Replaced by init(), which deletes the folder of the test before along with its programs.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the current platform, so what the static functions do shows up in the fake the
    // test holds.
    std::shared_ptr<FakeAutorunPlatform> m_fake;
};

void tst_AutorunHelper::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_fake = std::make_shared<FakeAutorunPlatform>();
    AutorunPlatform::setCurrent(m_fake);
}

// Creates the file with its parent folders and returns its path, or an empty string if it could
// not be written. The tests need the program to exist, not to run.
QString tst_AutorunHelper::makeProgram(const QString &relative)
{
    const QString path = m_dir->filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return kavtest::writeFileContent(path, "#!/bin/sh\n") ? path : QString();
}

void tst_AutorunHelper::describesTheProgram()
{
    const QString program = makeProgram("bin/Kavrolinth.exe");
    QVERIFY(!program.isEmpty());
    const QString absolute = QDir::toNativeSeparators(QFileInfo(program).absoluteFilePath());

    // The detour through ".." has to be cleaned away for path() to equal the absolute path.
    const AutorunHelper helper(m_dir->path() + "/bin/../bin/Kavrolinth.exe");
    QCOMPARE(helper.name(), QStringLiteral("Kavrolinth.exe"));
    QCOMPARE(helper.path(), absolute);
    QCOMPARE(helper.command(), '"' + absolute + '"');
    QVERIFY(helper.isPathValid());

    // A path with no file behind it stays as given, still relative, and yields no command.
    const AutorunHelper missing("nowhere/Other.exe");
    QCOMPARE(missing.name(), QStringLiteral("Other.exe"));
    QCOMPARE(missing.path(), QStringLiteral("nowhere/Other.exe"));
    QCOMPARE(missing.command(), QString());
    QVERIFY(!missing.isPathValid());
    QVERIFY(!missing.isValid());
    QVERIFY(!missing.isInAutoRun());

    // A folder is no program.
    QVERIFY(!AutorunHelper(m_dir->path() + "/bin").isPathValid());
}

void tst_AutorunHelper::registersAndUnregisters()
{
    AutorunHelper helper(makeProgram("Kavrolinth.exe"));
    QVERIFY(!helper.isInAutoRun());
    QVERIFY(!helper.settingsValue().isValid());

    QVERIFY(helper.setInAutorun(true));
    QCOMPARE(m_fake->entries, (QMap<QString, QString>{{"Kavrolinth.exe", helper.command()}}));
    QVERIFY(helper.isInAutoRun());
    QVERIFY(helper.isValid());
    QCOMPARE(helper.settingsValue().toString(), helper.command());
    // A copy sees the same entries.
    AutorunHelper copy = helper;
    QVERIFY(copy.isInAutoRun());

    QVERIFY(helper.setInAutorun(false));
    QVERIFY(m_fake->entries.isEmpty());
    // The copy was made while the entry existed, so this shows that the state is looked up on each
    // call and not kept in the helper.
    QVERIFY(!copy.isInAutoRun());
    QVERIFY(!copy.isValid());
}

void tst_AutorunHelper::entryOfAnotherProgramIsNotOurs()
{
    AutorunHelper helper(makeProgram("Kavrolinth.exe"));
    m_fake->entries.insert("Kavrolinth.exe", "\"C:\\Other\\Kavrolinth.exe\"");
    // isValid() asks only for an entry under this file name; isInAutoRun() also wants its command
    // to be this program's.
    QVERIFY(helper.isValid());
    QVERIFY(!helper.isInAutoRun());
    QCOMPARE(helper.settingsValue().toString(), QStringLiteral("\"C:\\Other\\Kavrolinth.exe\""));

    // Registering replaces an entry of the same name that belongs to another program.
    QVERIFY(helper.setInAutorun(true));
    QCOMPARE(m_fake->entries.value("Kavrolinth.exe"), helper.command());
}

void tst_AutorunHelper::missingProgramChangesNothing()
{
    // Only a path is built here; no file is created, so both requests must be refused and the
    // existing entry left alone.
    AutorunHelper helper(m_dir->filePath("Kavrolinth.exe"));
    m_fake->entries.insert("Kavrolinth.exe", "\"elsewhere\"");
    QVERIFY(!helper.setInAutorun(true));
    QVERIFY(!helper.setInAutorun(false));
    QCOMPARE(m_fake->entries, (QMap<QString, QString>{{"Kavrolinth.exe", "\"elsewhere\""}}));
    QVERIFY(helper.isValid());
    QVERIFY(!helper.isInAutoRun());
}

void tst_AutorunHelper::failedWriteIsReported()
{
    AutorunHelper helper(makeProgram("Kavrolinth.exe"));
    QVERIFY(helper.setInAutorun(true));
    m_fake->readOnly = true;
    QVERIFY(!helper.setInAutorun(false));
    QVERIFY(helper.isInAutoRun());

    // Emptied directly, past readOnly, so the failure that follows can only come from the write.
    m_fake->entries.clear();
    QVERIFY(!helper.setInAutorun(true));
    QVERIFY(!helper.isValid());
}

void tst_AutorunHelper::staticsUseTheCurrentPlatform()
{
    const QString program = makeProgram("Kavrolinth.exe");
    QVERIFY(AutorunHelper::setAppInAutorun(program, true));
    QVERIFY(AutorunHelper::isAppInAutorun(program));
    QVERIFY(m_fake->entries.contains("Kavrolinth.exe"));

    // "This app" is the running test executable, so its entry is keyed by that file's name.
    QVERIFY(!AutorunHelper::isThisAppInAutorun());
    QVERIFY(AutorunHelper::setThisAppInAutorun(true));
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(m_fake->entries.contains(self));
    QVERIFY(AutorunHelper::isThisAppInAutorun());
    QVERIFY(AutorunHelper::setThisAppInAutorun(false));
    QVERIFY(!m_fake->entries.contains(self));
}

void tst_AutorunHelper::registrationProgram_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("third");
    QTest::addColumn<bool>("programActs");  // the program brings the entry into the state asked for
    QTest::addColumn<bool>("registeredBefore");
    QTest::addColumn<QStringList>("arguments"); // "PATH" stands for the path
    QTest::addColumn<bool>("expected");

    QTest::newRow("register") << true << false << true << false << QStringList{"-f", "PATH", "-y"} << true;
    QTest::newRow("unregister") << false << false << true << true << QStringList{"-f", "PATH", "-n"} << true;
    QTest::newRow("program missing") << true << false << false << false << QStringList{"-f", "PATH", "-y"} << false;
    // Succeeds although nothing could be started: what counts is the entry's final state, and it
    // is already off.
    QTest::newRow("program missing, already so") << false << false << false << false
                                                 << QStringList{"-f", "PATH", "-n"} << true;
    QTest::newRow("third form") << true << true << true << false << QStringList{"-b", "PATH"} << true;
}

void tst_AutorunHelper::registrationProgram()
{
    QFETCH(bool, on);
    QFETCH(bool, third);
    QFETCH(bool, programActs);
    QFETCH(bool, registeredBefore);
    QFETCH(QStringList, arguments);
    QFETCH(bool, expected);

    const QString program = makeProgram("Kavrolinth.exe");
    if (registeredBefore)
        QVERIFY(AutorunHelper::setAppInAutorun(program, true));
    if (programActs) {
        // The program changes the entry a little later; the wait keeps the
        // event loop running, so the timer fires.
        m_fake->onStart = [this, program, on](const QStringList &) {
            QTimer::singleShot(30, [this, program, on] {
                // The fake is passed explicitly, so the late change lands in the same entries the
                // waiting call watches.
                AutorunHelper(program, m_fake).setInAutorun(on);
            });
        };
    }
    QCOMPARE(AutorunHelper::setAppInAutorunUsingExe(program, on, third), expected);
    // Puts the real path in the place of "PATH": {"-f", "PATH", "-y"} becomes {"-f", program,
    // "-y"}.
    arguments.replaceInStrings("PATH", program);
    // One start is expected in each row, including those where the program is missing.
    QCOMPARE(m_fake->started, QList<QStringList>{arguments});
    QCOMPARE(AutorunHelper::isAppInAutorun(program), programActs ? on : registeredBefore);
}

void tst_AutorunHelper::xdgEntryRoundTrip_data()
{
    QTest::addColumn<QString>("programName");
    QTest::newRow("plain") << "Kavrolinth";
    QTest::newRow("blank and suffix") << "Kavrolinth Pro.exe";
    // Once C++ has read the escapes, the name holds a dollar sign, a backtick, a double quote, a
    // backslash, a percent sign and an apostrophe.
    QTest::newRow("reserved characters") << "a$b`c\"d\\e%f'g";
    QTest::newRow("Cyrillic") << "Программа";
}

void tst_AutorunHelper::xdgEntryRoundTrip()
{
    QFETCH(QString, programName);
    // The test harness points XDG_CONFIG_HOME at a temporary folder.
    QVERIFY(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
    QCOMPARE(XdgAutorunPlatform::autostartFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/");

    auto xdg = std::make_shared<XdgAutorunPlatform>();
    AutorunHelper helper(makeProgram("dir with blank/" + programName), xdg);
    QVERIFY(helper.setInAutorun(true));
    QVERIFY(helper.isInAutoRun());
    // The suffix stays in the entry's name: "Kavrolinth Pro.exe" gives "Kavrolinth
    // Pro.exe.desktop".
    QVERIFY(QFile::exists(XdgAutorunPlatform::autostartFolder() + programName + ".desktop"));
    // A new helper has only the file to go by, so reading must undo exactly the escaping that
    // writing applied.
    QVERIFY(AutorunHelper(helper.path(), xdg).isInAutoRun());

    QVERIFY(helper.setInAutorun(false));
    QVERIFY(!helper.isValid());
    QVERIFY(!QFile::exists(XdgAutorunPlatform::autostartFolder() + programName + ".desktop"));
}

void tst_AutorunHelper::xdgEntryFile()
{
    // What a desktop session reads: the Exec key quotes the path with the
    // characters reserved inside quotes escaped, and "%" doubled; the value
    // escapes its backslashes once more.
    XdgAutorunPlatform xdg;
    QCOMPARE(xdg.commandFor("/opt/my app/run$1"), QStringLiteral("\"/opt/my app/run\\$1\""));
    QCOMPARE(xdg.commandFor("/a\"b`c\\d%e"), QStringLiteral("\"/a\\\"b\\`c\\\\d%%e\""));

    // The two layers add up: "$" becomes "\$" in the command, and the backslash is doubled in the
    // file, giving "\\$".
    QVERIFY(xdg.writeEntry("Kavrolinth", xdg.commandFor("/opt/my app/run$1")));
    QCOMPARE(kavtest::fileContent(XdgAutorunPlatform::autostartFolder() + "Kavrolinth.desktop"),
             QByteArray("[Desktop Entry]\nType=Application\nName=Kavrolinth\nExec=\"/opt/my app/run\\\\$1\"\n"));

    // Names that cannot be file names have no entry.
    QCOMPARE(XdgAutorunPlatform::entryFile(".."), QString());
    QVERIFY(!xdg.writeEntry("..", "x"));
    QVERIFY(!xdg.entry(QString()).isValid());
}

void tst_AutorunHelper::xdgHiddenOrForeignEntries()
{
    auto xdg = std::make_shared<XdgAutorunPlatform>();
    AutorunHelper helper(makeProgram("Kavrolinth"), xdg);
    const QString file = XdgAutorunPlatform::autostartFolder() + "Kavrolinth.desktop";
    // The files below are written directly and not through writeEntry(), so the folder must exist
    // first.
    QVERIFY(QDir().mkpath(XdgAutorunPlatform::autostartFolder()));

    // The leading comment line must be skipped, and the Exec of the second group must not replace
    // that of [Desktop Entry].
    QVERIFY(kavtest::writeFileContent(file, "# by hand\n[Desktop Entry]\nName=Kavrolinth\nExec=/usr/bin/kavrolinth --tray\n"
                                            "[Desktop Action x]\nExec=other\n"));
    QVERIFY(helper.isValid());
    QVERIFY(!helper.isInAutoRun());
    QCOMPARE(helper.settingsValue().toString(), QStringLiteral("/usr/bin/kavrolinth --tray"));

    // The backslashes are doubled by hand as writeEntry() does, so the command matches and
    // Hidden=true alone makes the entry count as absent.
    QVERIFY(kavtest::writeFileContent(file, "[Desktop Entry]\nExec=" + helper.command().toUtf8().replace("\\", "\\\\")
                                                + "\nHidden=true\n"));
    QVERIFY(!helper.isValid());
    // Registering must also clear the hidden state, or the entry would still count as absent.
    QVERIFY(helper.setInAutorun(true));
    QVERIFY(helper.isInAutoRun());
}

// The entry is replaced whole or not at all: a disk that fills up leaves
// the previous entry as it was and the write reports the failure.
void tst_AutorunHelper::xdgEntryOnAFullDisk()
{
    XdgAutorunPlatform xdg;
    QVERIFY(xdg.writeEntry("Kavrolinth", xdg.commandFor("/opt/kavrolinth")));
    const QString file = XdgAutorunPlatform::autostartFolder() + "Kavrolinth.desktop";
    const QByteArray old = kavtest::fileContent(file);
    {
        // The new name is 200 characters against the 10 of "kavrolinth", so the new file would be
        // 190 bytes longer than the old one and cannot fit in the 10 spare bytes.
        kavtest::FileSizeLimit limit(rlim_t(old.size() + 10));
        QVERIFY(limit.active());
        QVERIFY(!xdg.writeEntry("Kavrolinth", xdg.commandFor("/opt/" + QString(200, 'k'))));
    }
    QCOMPARE(kavtest::fileContent(file), old);
    // No partly written file may remain either. init() does not empty this folder, so a test that
    // leaves an entry under another name in it would break this comparison.
    QCOMPARE(QDir(XdgAutorunPlatform::autostartFolder()).entryList(QDir::Files),
             QStringList{"Kavrolinth.desktop"});
}

void tst_AutorunHelper::xdgRegistrationProgramIsMissing()
{
    // Takes the place of the fake from init(), as the static functions accept no platform of their
    // own.
    AutorunPlatform::setCurrent(std::make_shared<XdgAutorunPlatform>(200));
    const QString program = makeProgram("Kavrolinth");
    QVERIFY(!AutorunHelper::setAppInAutorunUsingExe(program, true, false));
    QVERIFY(!AutorunHelper::isAppInAutorun(program));
    // Turning off succeeds without the program, since this path is not registered. An entry left
    // by the test before names /opt/kavrolinth and does not count as this program's.
    QVERIFY(AutorunHelper::setAppInAutorunUsingExe(program, false, false));
}

// No display is needed, but the application object is: the delayed timer and applicationFilePath()
// depend on it.
QTEST_GUILESS_MAIN(tst_AutorunHelper)
#include "tst_AutorunHelper.moc"
