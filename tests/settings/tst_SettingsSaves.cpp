#include <QtTest>

#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "GlobalConsole.h"
#include "Latch.h"
#include "SettingsFixture.h"
#include "SettingsSaves.h"
#include "TestSupport.h"

#include <atomic>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write of the given text that counts its runs.
SettingsSaves::Writer textWriter(const QString &path, const QByteArray &text, std::atomic<int> &runs)
{
    return [path, text, &runs] {
        ++runs;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QStringLiteral("cannot write");
        return QString();
    };
}

// A write that holds on the latch, then writes nothing: the file's writes
// queued after it wait behind it.
SettingsSaves::Writer heldWriter(kavtest::Latch &latch)
{
    return [&latch] {
        latch.hold();
        return QString();
    };
}

// Opens the latch as soon as a thread is about to wait for the writes on
// their way, and not before, however long the test takes to get there;
// until the guard it returns goes.
[[nodiscard]] auto openOnceWaitedFor(kavtest::Latch &latch)
{
    SettingsSaves::waiting = [&latch] { latch.open(); };
    return qScopeGuard([] { SettingsSaves::waiting = {}; });
}

} // namespace

class tst_SettingsSaves : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Writes asked for while one of the file is being written: the last
    // takes the place of those before it, so the file ends with the later
    // values, written once; each asker hears of the write that holds its
    // values. Another file does not wait behind it.
    void aLaterWriteWinsOverOneBeingWritten()
    {
        const QString file = path("later.xml");
        const QString other = path("other.xml");
        kavtest::Latch latch;
        QObject first, second, third;
        QStringList outcomes;
        const auto outcome = [&outcomes](const char *name) {
            return [&outcomes, name](const QString &failure) { outcomes << name + failure; };
        };
        std::atomic<int> runs{0};
        SettingsSaves::write(file, &first, heldWriter(latch), outcome("first"));
        QVERIFY(latch.reached());
        SettingsSaves::write(file, &second, textWriter(file, "second", runs), outcome("second"));
        SettingsSaves::write(file, &third, textWriter(file, "third", runs), outcome("third"));
        QVERIFY(SettingsSaves::pending(file));

        std::atomic<int> otherRuns{0};
        SettingsSaves::write(other, &first, textWriter(other, "other", otherRuns), outcome("other"));
        SettingsSaves::settle(other);
        QCOMPARE(readAll(other), QByteArray("other"));
        QVERIFY(latch.holding());

        latch.open();
        SettingsSaves::settle(file);
        QVERIFY(!SettingsSaves::pending(file));
        QCOMPARE(readAll(file), QByteArray("third"));
        QCOMPARE(runs.load(), 1);
        QTRY_COMPARE(outcomes.size(), 4);
        QVERIFY(outcomes.contains("first"));
        QVERIFY(outcomes.contains("second"));
        QVERIFY(outcomes.contains("third"));
        QVERIFY(outcomes.contains("other"));
    }

    // The same through a settings object: every change while the file is
    // being written marks it to be written again with the newest values,
    // and the setter never waits for the disk.
    void changesWhileAWriteIsOnItsWayEndInTheFile()
    {
        const QString file = path("changes.xml");
        SettingsFixture settings(file, true);
        QSignalSpy saved(&settings, &VXSettings::saved);
        kavtest::Latch latch;
        QObject blocker;
        SettingsSaves::write(file, &blocker, heldWriter(latch), [](const QString &) {});
        QVERIFY(latch.reached());
        for (int rate = 61; rate <= 70; ++rate)
            settings.setRate(rate);
        settings.setCount(20);
        QVERIFY(latch.holding());
        QCOMPARE(saved.count(), 0);
        QVERIFY(!QFile::exists(file));

        latch.open();
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(!SettingsSaves::pending(file));
        QCOMPARE(readAll(file), settings.saveToString().toUtf8());
        QVERIFY(settings.errorString().isEmpty());
    }

    // Another object reading the file while a write of it is on its way
    // reads what that write holds.
    void aReaderWaitsForTheWriteOnItsWay()
    {
        const QString file = path("reader.xml");
        SettingsFixture writer(file, true);
        kavtest::Latch latch;
        QObject blocker;
        SettingsSaves::write(file, &blocker, heldWriter(latch), [](const QString &) {});
        QVERIFY(latch.reached());
        writer.setRate(75);
        const auto opener = openOnceWaitedFor(latch);
        SettingsFixture reader(file, false);
        QVERIFY(reader.reload());
        QCOMPARE(reader.getRate(), 75.0);
    }

    // A background write that fails is told to its object from the event
    // loop (saveFailed, errorString, one console entry however often it
    // fails); once the object is gone, by SettingsSaves::saveFailed.
    void aFailedWriteIsTold_data()
    {
        QTest::addColumn<bool>("objectGone");
        QTest::newRow("to the object") << false;
        QTest::newRow("object gone") << true;
    }

    void aFailedWriteIsTold()
    {
        QFETCH(bool, objectGone);
        const QString file = path(QStringLiteral("failing-%1.xml").arg(objectGone));
        QVERIFY(QDir().mkpath(file));
        GlobalConsole::ClearText();
        auto settings = std::make_unique<SettingsFixture>(file, true);
        QSignalSpy failed(settings.get(), &VXSettings::saveFailed);
        QSignalSpy orphaned(SettingsSaves::instance(), &SettingsSaves::saveFailed);
        QSignalSpy saved(settings.get(), &VXSettings::saved);
        settings->setRate(70);
        settings->setRate(71);
        if (objectGone) {
            settings.reset();
            SettingsSaves::settle(file);
            QTRY_VERIFY(!orphaned.isEmpty());
            kavtest::deliverQueued();
            QCOMPARE(orphaned.first().at(0).toString(), file);
            QVERIFY(!orphaned.first().at(1).toString().isEmpty());
        } else {
            QTRY_VERIFY(!failed.isEmpty());
            SettingsSaves::settle(file);
            kavtest::deliverQueued();
            QCOMPARE(failed.first().at(0).toString(), file);
            QVERIFY(!failed.first().at(1).toString().isEmpty());
            QVERIFY(settings->errorString().contains(file));
            QCOMPARE(saved.count(), 0);
            QVERIFY(orphaned.isEmpty());
        }
        QCOMPARE(GlobalConsole::currentText().count(QStringLiteral("Settings file %1 not saved").arg(file)), 1);
        QVERIFY(QFileInfo(file).isDir());
    }

    // One file reached by two spellings of its path is one file: a failure
    // whose object is gone has one console entry, whichever spelling asked,
    // until a write of it works through either.
    void aFileSpeltTwoWaysIsToldOnce()
    {
        const QString file = path("spelt.xml");
        const QString spelt = m_dir.path() + "/./spelt.xml";
        const QString entry = QStringLiteral("not saved: ");
        const auto writeGone = [](const QString &asked, double rate, bool tooLarge) {
            {
                const kavtest::FileSizeLimit limit(tooLarge ? 100 : RLIM_INFINITY);
                SettingsFixture gone(asked, true);
                gone.setRate(rate);
                SettingsSaves::settle(asked);
            }
            SettingsSaves::deliverEnded();
        };
        GlobalConsole::ClearText();
        writeGone(file, 70, true);
        writeGone(spelt, 71, true);
        writeGone(file, 72, true);
        QCOMPARE(GlobalConsole::currentText().count(entry), 1);

        writeGone(spelt, 73, false);
        QVERIFY(readAll(file).contains("<Rate>73</Rate>"));
        writeGone(file, 74, true);
        QCOMPARE(GlobalConsole::currentText().count(entry), 2);
    }

    // save() writes the values of now after the writes of older values
    // still on their way, so an older one never lands after it.
    void saveComesAfterTheWritesOnTheirWay()
    {
        const QString file = path("save-after.xml");
        SettingsFixture settings(file, true);
        kavtest::Latch latch;
        QObject blocker;
        SettingsSaves::write(file, &blocker, heldWriter(latch), [](const QString &) {});
        QVERIFY(latch.reached());
        // An auto-save, queued behind the held write, then a change saved
        // at once.
        settings.setRate(70);
        settings.setAutoSave(false);
        settings.setRate(80);
        const auto opener = openOnceWaitedFor(latch);
        QVERIFY(settings.save());
        latch.open();
        SettingsSaves::settle(file);
        QVERIFY(readAll(file).contains("<Rate>80</Rate>"));
        QCOMPARE(readAll(file), settings.saveToString().toUtf8());
    }

    // A program that returns from main() while a write is held and another
    // queued behind it: its end (QCoreApplication's teardown) waits for
    // both, so the file holds the newest values.
    void theProgramsEndWaitsForWritesOnTheirWay()
    {
        const QString file = path("program-end.xml");
        QProcess program;
        program.start(QStringLiteral(SETTINGSENDING_PATH), {file});
        QString failure;
        QVERIFY2(kavtest::waitForEnd(program, 30000, &failure), qPrintable(failure));
        QVERIFY(kavtest::endedWithZero(program));
        QVERIFY2(readAll(file).contains("<Rate>90</Rate>"), readAll(file).constData());
    }

    // The program's end waits for the writes on their way and hands their
    // outcomes over before it goes on, without the event loop: a success to
    // its object, a failure whose object is gone to whoever tells it.
    void theEndWaitsForWritesOnTheirWay()
    {
        const QString file = path("end.xml");
        const QString failing = path("end-failing.xml");
        QVERIFY(QDir().mkpath(failing));
        SettingsFixture settings(file, true);
        QSignalSpy saved(&settings, &VXSettings::saved);
        QSignalSpy orphaned(SettingsSaves::instance(), &SettingsSaves::saveFailed);
        kavtest::Latch latch;
        QObject blocker;
        SettingsSaves::write(file, &blocker, heldWriter(latch), [](const QString &) {});
        QVERIFY(latch.reached());
        settings.setRate(90);
        {
            SettingsFixture gone(failing, true);
            gone.setRate(80);
        }
        const auto opener = openOnceWaitedFor(latch);
        SettingsSaves::settleAll();
        QVERIFY(readAll(file).contains("<Rate>90</Rate>"));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(orphaned.count(), 1);
        QCOMPARE(orphaned.first().at(0).toString(), failing);
    }
};

QTEST_GUILESS_MAIN(tst_SettingsSaves)
#include "tst_SettingsSaves.moc"
