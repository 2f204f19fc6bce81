/*
 * Pins down the contract of VXSettings through SettingsFixture and a small pair of subclasses: how
 * setters clamp, compare, signal and save, what loading does with missing, damaged or refused
 * files, and how writes on other threads keep their order. A change under auto-save is written in
 * the background and saved() follows once the write is done, so tests call finishBackgroundSave()
 * before they count signals or read the file. The tests share one temporary folder and keep apart
 * by file or folder name, often built from the row's tag. The console text is global, so a test
 * clears it before looking for its own entry.
 */
#include <QtTest>

#include <sys/stat.h>

#include "DamagedSettingsFiles.h"
#include "FifoOpenWatch.h"
#include "FileSizeLimit.h"
#include "GlobalConsole.h"
#include "SettingsFixture.h"
#include "SettingsSaves.h"
#include "TestSupport.h"

namespace {

// Reads what is on disk at this moment and does not wait for a queued write. A missing file and an
// empty one both give an empty array, so tests check existence separately where it matters.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A failed check in here marks the test as failed but returns only from this helper. The file is
// closed, and so flushed, on return.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// A base class that reads a value by name in its constructor, before the
// subclass's properties exist.
class EagerBase : public VXSettings
{
    Q_OBJECT
    KAV_SETTING(int, Base, 1)
public:
    explicit EagerBase(const QString &path)
        : VXSettings(path, false)
    {
        // While this constructor runs, the object's dynamic type is still EagerBase, so its meta
        // object knows Base but not Extra. A property list built now and kept for good would miss
        // Extra; descriptorSeesTheWholeClass() checks that both are there afterwards.
        getValue(QStringLiteral("Base"), 0);
    }
};

// The inherited constructor runs EagerBase's constructor first and initialises Extra after it, so
// the lookup by name happens before this part of the object exists.
class EagerSettings : public EagerBase
{
    Q_OBJECT
    KAV_SETTING(int, Extra, 2)
public:
    using EagerBase::EagerBase;
};

class tst_VXSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // save() with the file made and written on a worker thread.
    static bool saveOnAWorker(VXSettings &settings)
    {
        // As save() does: an auto-save still queued holds older values and
        // must not land after this write.
        settings.finishBackgroundSave();
        // The writer takes the object's values here, on the calling thread; the worker then only
        // runs it. An empty writer is treated as a failed save.
        const VXSettings::FileWriter write = settings.fileWriter();
        if (!write)
            return false;
        QString failure;
        // The lambda uses two local variables by reference. That holds because wait() returns only
        // after the thread has ended, and both outlive it.
        std::unique_ptr<QThread> worker(QThread::create([&] { failure = write(); }));
        worker->start();
        worker->wait();
        // The outcome is handed back on the object's own thread. An empty text stands for success,
        // any other text is the reason for the failure.
        return settings.fileWritten(failure);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void setterContract_data()
    {
        // The start value is set before auto-save is on, and input is the value under test. The
        // writes column is 1 or 0 and also decides whether any signal is expected.
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("input");
        QTest::addColumn<bool>("crossBounds");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("writes");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inside the bounds") << 60.0 << 100.0 << false << 100.0 << 1;
        QTest::newRow("equal value") << 60.0 << 60.0 << false << 60.0 << 0;
        // Rate's bounds are 1 to 800 unless a row changes them, so 5000 is stored as 800.
        QTest::newRow("above upper") << 60.0 << 5000.0 << false << 800.0 << 1;
        // The comparison has to come after clamping: 900 becomes 800, which equals the stored
        // value, so there is neither a signal nor a save. Comparing 900 with 800 first would
        // report a change that did not happen.
        QTest::newRow("above upper while at upper") << 800.0 << 900.0 << false << 800.0 << 0;
        QTest::newRow("below lower") << 60.0 << -3.0 << false << 1.0 << 1;
        // NaN compares false with both bounds, so plain range checks would let it through; the
        // contract turns it into the lower bound.
        QTest::newRow("NaN gives lower") << 60.0 << nan << false << 1.0 << 1;
        QTest::newRow("NaN while at lower") << 1.0 << nan << false << 1.0 << 0;
        // The lower bound is 500 and the upper 100 here. Capping 300 at 100 and then raising it to
        // 500 ends at 500; the opposite order would end at 100.
        QTest::newRow("crossed bounds, lower wins") << 60.0 << 300.0 << true << 500.0 << 1;
    }

    void setterContract()
    {
        QFETCH(double, start);
        QFETCH(double, input);
        QFETCH(bool, crossBounds);
        QFETCH(double, stored);
        QFETCH(int, writes);
        const QString file = path(QStringLiteral("contract-%1.xml").arg(QTest::currentDataTag()));
        SettingsFixture settings(file, false);
        settings.setRate(start);
        // Switched on only after the start value is in place. Otherwise preparing the row could
        // write the file, and the rows that expect no file would fail.
        settings.setAutoSave(true);
        if (crossBounds)
            settings.setRateBounds(500.0, 100.0);

        // One list collects all three signals, so the comparison checks their order as well as
        // their number.
        QStringList events;
        connect(&settings, &SettingsFixture::changedRate, this,
                [&](double v) { events << QStringLiteral("changedRate %1").arg(v); });
        connect(&settings, &VXSettings::propertyChanged, this,
                [&](const QString &name) { events << "propertyChanged " + name; });
        connect(&settings, &VXSettings::saved, this, [&] { events << "saved"; });

        settings.setRate(input);
        QCOMPARE(settings.getRate(), stored);
        // Written on a thread of its own; saved() comes once it is written.
        settings.finishBackgroundSave();
        QStringList expected;
        if (writes)
            expected << QStringLiteral("changedRate %1").arg(stored) << "propertyChanged Rate" << "saved";
        QCOMPARE(events, expected);
        if (writes)
            QVERIFY(readAll(file).contains(QStringLiteral("<Rate>%1</Rate>").arg(stored).toUtf8()));
        else
            QVERIFY(!QFile::exists(file));
    }

    void resetFollowsTheSetterContract()
    {
        const QString file = path("reset.xml");
        SettingsFixture settings(file, true);
        QSignalSpy saved(&settings, &VXSettings::saved);
        // The rate is still at its default of 60, so this reset is no change and must not write.
        settings.resetRate();
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), 0);
        settings.setRate(90);
        // Finished before the reset because two quick changes may share one write; only then is
        // the total of 2 certain.
        settings.finishBackgroundSave();
        settings.resetRate();
        settings.finishBackgroundSave();
        QCOMPARE(settings.getRate(), 60.0);
        QCOMPARE(saved.count(), 2);
        QVERIFY(readAll(file).contains("<Rate>60</Rate>"));
    }

    void autoSaveOffWritesOnlyOnSave()
    {
        const QString file = path("manual.xml");
        SettingsFixture settings(file, false);
        // One spy follows the change in memory and the other the write, so with auto-save off the
        // counts part: 2 and 0 until save() is called.
        QSignalSpy changed(&settings, &VXSettings::propertyChanged);
        QSignalSpy saved(&settings, &VXSettings::saved);
        settings.setRate(70);
        settings.setCount(20);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(saved.count(), 0);
        QVERIFY(!QFile::exists(file));
        QVERIFY(settings.save());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(readAll(file), settings.saveToString().toUtf8());
    }

    void reloadAppliesWithoutSaving()
    {
        const QString file = path("reload.xml");
        {
            SettingsFixture writer(file, false);
            writer.setRate(70);
            writer.setCount(20);
            QVERIFY(writer.save());
        }
        // Written by hand so that a rewrite would show in the bytes.
        QByteArray onDisk = readAll(file);
        // Removes the default channel text, so the file no longer names that property. Loading has
        // to leave a property the file does not mention at its value in memory.
        onDisk.replace("<Channels>O1,T3,Fp1</Channels>", "");
        writeAll(file, onDisk);

        SettingsFixture settings(file, false);
        settings.setChannels("kept in memory");
        // Switched on after setChannels(), which would otherwise write over the prepared file. It
        // has to be on during the reload, or the absence of a save would prove nothing.
        settings.setAutoSave(true);
        QSignalSpy changed(&settings, &VXSettings::propertyChanged);
        QSignalSpy saved(&settings, &VXSettings::saved);
        QSignalSpy reloaded(&settings, &VXSettings::reloaded);
        QVERIFY(settings.reload());
        QCOMPARE(settings.getRate(), 70.0);
        QCOMPARE(settings.getCount(), 20);
        QCOMPARE(settings.getChannels(), QString("kept in memory"));
        // Rate moves from 60 to 70 and Count from 125 to 20, one signal each and in this order.
        // Channels is not in the file and sends none.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QString("Rate"));
        QCOMPARE(changed.at(1).at(0).toString(), QString("Count"));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(readAll(file), onDisk);

        // Once loading is over, changes save again.
        settings.setCount(21);
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), 1);
    }

    void reloadResult_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("reloadedSignals");
        QTest::addColumn<bool>("reported");
        const int xml = VXSettings::XML;
        const int json = VXSettings::JSON;
        // A missing file counts as success: the defaults stay, reloaded() is sent and nothing is
        // reported.
        QTest::newRow("missing file is a first start")
            << "absent.xml" << QByteArray() << xml << true << 60.0 << 1 << false;
        // Without a path there is nothing to load, so the result is false, but with no signal and
        // no error text.
        QTest::newRow("empty path") << "" << QByteArray() << xml << false << 60.0 << 0 << false;
        QTest::newRow("valid xml")
            << "ok.xml" << QByteArray("<?xml version=\"1.0\"?><S><Rate>70</Rate></S>") << xml << true
            << 70.0 << 1 << false;
        // XML values are applied as they are read, so Rate is already 70 when the mismatched
        // closing tag ends the reading.
        QTest::newRow("malformed xml keeps the start")
            << "bad.xml" << QByteArray("<S><Rate>70</Rate><Count>2</S>") << xml << false << 70.0 << 1 << true;
        // An empty array is not a null one: this row creates a file of zero bytes, which is
        // damaged, while the null array of the first row creates no file.
        QTest::newRow("empty xml file")
            << "empty.xml" << QByteArray("") << xml << false << 60.0 << 1 << true;
        QTest::newRow("valid json")
            << "ok.json" << QByteArray("{\"Rate\":70}") << json << true << 70.0 << 1 << false;
        // Unlike the broken XML above, JSON that does not parse as a whole applies nothing, so
        // Rate stays at 60 although its value stood before the break.
        QTest::newRow("malformed json")
            << "bad.json" << QByteArray("{\"Rate\":70") << json << false << 60.0 << 1 << true;
        QTest::newRow("unreadable: a folder")
            << "folder.xml" << QByteArray() << xml << false << 60.0 << 1 << true;
    }

    void reloadResult()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QFETCH(bool, ok);
        QFETCH(double, rate);
        QFETCH(int, reloadedSignals);
        QFETCH(bool, reported);
        const QString file = name.isEmpty() ? QString() : path(QStringLiteral("reload-") + name);
        // The folder row puts a directory where the file should be. A null content leaves the path
        // untouched, which is what the missing-file row needs.
        if (name == "folder.xml")
            QVERIFY(QDir().mkpath(file));
        else if (!content.isNull())
            writeAll(file, content);

        SettingsFixture settings(file, true, nullptr, VXSettings::VXSettingsFormat(format));
        QSignalSpy reloaded(&settings, &VXSettings::reloaded);
        QSignalSpy saved(&settings, &VXSettings::saved);
        GlobalConsole::ClearText();
        QCOMPARE(settings.reload(), ok);
        QCOMPARE(settings.getRate(), rate);
        // A failed reading sends reloaded() too, since it may have changed values on the way; the
        // empty path is the one row that sends none.
        QCOMPARE(reloaded.count(), reloadedSignals);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(settings.errorString().isEmpty(), !reported);
        if (reported)
            QVERIFY2(settings.errorString().contains(file), qPrintable(settings.errorString()));
        // The console entry carries the same text, tagged as a settings entry.
        const QString console = GlobalConsole::currentText();
        // With no error the text searched for shrinks to the bare tag, so the check then says that
        // no settings entry was made at all.
        QCOMPARE(console.contains(" SETTINGS " + settings.errorString()), reported);
        if (name == "absent.xml")
            QVERIFY(!QFile::exists(file));
    }

    // A file that was not read completely is renamed aside just before the
    // first write over it, never over an earlier copy, and announced once;
    // what the object holds (read before the damage, then changed) is saved.
    void damagedFileIsSetAsideBeforeTheFirstWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("rate"); // as read
        const int xml = VXSettings::XML;
        QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\"?>\n<S>\n<Rate>70</Rate>\n<Cou") << xml << 70.0;
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\ngarbage") << xml << 60.0;
        QTest::newRow("empty") << QByteArray("") << xml << 60.0;
        QTest::newRow("json cut short") << QByteArray("{\"Rate\":70,\"Cou") << int(VXSettings::JSON) << 60.0;
    }

    void damagedFileIsSetAsideBeforeTheFirstWrite()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QFETCH(double, rate);
        // One folder per row, because the test counts the files in it near the end.
        const QString folder = path(QStringLiteral("damaged-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        // The name is the same in the JSON row: the format comes from the constructor's argument,
        // not from the suffix.
        const QString file = folder + "/Settings.xml";
        // An earlier copy stays as it is.
        writeAll(file + ".damaged", "earlier");
        writeAll(file, content);

        QList<QPair<QString, QString>> announced;
        QMetaObject::Connection connection = connect(
            DamagedSettingsFiles::instance(), &DamagedSettingsFiles::setAside, this,
            [&announced](const QString &f, const QString &c) { announced.append({f, c}); });
        // The announcing object is shared and outlives this function, while the lambda refers to a
        // local list. The guard cuts the connection even when a failed check returns early.
        auto disconnect = qScopeGuard([&connection] { QObject::disconnect(connection); });

        SettingsFixture settings(file, true, nullptr, VXSettings::VXSettingsFormat(format));
        QVERIFY(!settings.reload());
        QCOMPARE(settings.getRate(), rate);
        // Reading alone changes nothing on disk.
        QCOMPARE(readAll(file), content);
        QVERIFY(announced.isEmpty());

        settings.setCount(33); // the first write
        // The plain copy name is taken by the earlier copy, so the number 2 goes in between.
        const QString copy = file + ".2.damaged";
        // Checked without waiting for the write: the renaming and its announcement have to be over
        // when the setter returns.
        QCOMPARE(announced, (QList<QPair<QString, QString>>{{file, copy}}));
        QCOMPARE(readAll(copy), content);
        QCOMPARE(readAll(file + ".damaged"), QByteArray("earlier"));
        // There is no finishBackgroundSave() before this: a second object's reload() on the same
        // path has to see the value just set, even if its write is still under way.
        SettingsFixture again(file, false, nullptr, VXSettings::VXSettingsFormat(format));
        QVERIFY(again.reload());
        QCOMPARE(again.getRate(), rate);
        QCOMPARE(again.getCount(), 33);

        // Once set aside, later writes only write.
        settings.setCount(34);
        settings.finishBackgroundSave();
        QCOMPARE(announced.size(), 1);
        // The three files are the settings file, the earlier copy and the new copy; a second
        // renaming would make it four.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);

        // A file read completely is never set aside.
        SettingsFixture whole(file, true, nullptr, VXSettings::VXSettingsFormat(format));
        QVERIFY(whole.reload());
        whole.setCount(35);
        QCOMPARE(announced.size(), 1);
    }

    // Copy names already taken (a folder, a dangling link) are passed over.
    void damagedCopyTakesAFreeName()
    {
        const QString folder = path(QStringLiteral("damaged-taken"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/Settings.xml";
        writeAll(file, "<S><Rate>70</Rate><Cou");
        SettingsFixture settings(file, true);
        QVERIFY(!settings.reload());
        // Both names are taken only after the reading, so the free name has to be looked for at
        // the time of the write, not when the damage is found.
        QVERIFY(QDir().mkpath(file + ".damaged"));
        // An existence check that follows links reports false for a link without a target, so this
        // name looks free unless the link itself is examined. With the first name a folder and the
        // second a link, the copy gets number 3.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/target"), file + ".2.damaged"));
        settings.setCount(30);
        settings.finishBackgroundSave();
        QCOMPARE(readAll(file + ".3.damaged"), QByteArray("<S><Rate>70</Rate><Cou"));
        QVERIFY(readAll(file).contains("<Count>30</Count>"));
    }

    // A FIFO in a settings file's place neither blocks the reading nor the
    // writing; it is refused with a console entry.
    void fifoInTheFilesPlaceIsRefused()
    {
#ifdef Q_OS_UNIX
        const QString file = path(QStringLiteral("fifo.xml"));
        // A plain open of a FIFO waits until the other end is opened as well, so reading or
        // writing this path like a normal file could hang the test.
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        GlobalConsole::ClearText();
        // Started before the object is built, so that the constructor's and the load's opens are
        // watched too; it is stopped before its result is asked for.
        kavtest::FifoOpenWatch watch({file});
        SettingsFixture settings(file, true);
        QVERIFY(!settings.reload());
        QVERIFY(settings.errorString().contains("FIFO"));
        QVERIFY(GlobalConsole::currentText().contains(" FILES Not opened: " + file + " is a FIFO"));
        settings.setCount(4);
        QVERIFY(!settings.save());
        QVERIFY(settings.errorString().contains("FIFO"));
        // The path still exists and is still not a regular file, so the save neither removed the
        // FIFO nor put a file in its place.
        QVERIFY(QFileInfo(file).exists() && !QFileInfo(file).isFile());
        // A refused FIFO is not treated as a damaged file, although its reading failed as well:
        // nothing is renamed aside.
        QVERIFY(!QFileInfo::exists(file + ".damaged"));
        watch.stop();
        QVERIFY2(!watch.caught(), "an open waited for the other end of the FIFO");
#else
        QSKIP("FIFOs are a Unix matter");
#endif
    }

    void loadDefaultsSavesOncePerChangedProperty()
    {
        const QString file = path("defaults.xml");
        SettingsFixture settings(file, false);
        settings.setRate(70);
        settings.setBand(QPointF(1, 2));
        settings.setLabels(StringMap({{"k", "v"}}));
        // Off until here, so that the three changes above leave no file and the spies count only
        // what loadDefaults() causes.
        settings.setAutoSave(true);
        QSignalSpy saved(&settings, &VXSettings::saved);
        QSignalSpy reloaded(&settings, &VXSettings::reloaded);
        QStringList changed;
        connect(&settings, &VXSettings::propertyChanged, this, [&](const QString &n) { changed << n; });
        settings.loadDefaults();
        settings.finishBackgroundSave();
        // Only the properties moved off their defaults report a change, in this order; the others
        // already hold theirs.
        QCOMPARE(changed, QStringList({"Rate", "Band", "Labels"}));
        // A change made while the file is still being written for the one
        // before it is written with the next write: at most one per change.
        const int writes = saved.count();
        QVERIFY2(writes >= 1 && writes <= 3, qPrintable(QString::number(writes)));
        // The signal comes once for the whole pass, not once per property.
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(settings.getRate(), 60.0);
        QCOMPARE(settings.getBand(), QPointF(0.003, 0.04));
        QVERIFY(settings.getLabels().isEmpty());

        // Every default reads back equal: a second pass writes nothing.
        settings.loadDefaults();
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), writes);
        // A fresh fixture without a path serves as the reference: its text is what a file with
        // every property at its default has to contain.
        QCOMPARE(readAll(file), SettingsFixture().saveToString().toUtf8());
    }

    void loadFromXmlStringSavesPerChange()
    {
        SettingsFixture settings(path("fromstring.xml"), true);
        QSignalSpy saved(&settings, &VXSettings::saved);
        QSignalSpy reloaded(&settings, &VXSettings::reloaded);
        // Unlike reload(), loading from a string saves, as its values did not come from the file.
        // The repeated Count equals the value just set and is no change, so two writes are the
        // most; the two changes may also share one.
        QVERIFY(settings.loadFromXMLString("<S><Rate>70</Rate><Count>20</Count><Count>20</Count></S>"));
        settings.finishBackgroundSave();
        QVERIFY2(saved.count() >= 1 && saved.count() <= 2, qPrintable(QString::number(saved.count())));
        QVERIFY(readAll(settings.getFilepath()).contains("<Count>20</Count>"));
        QCOMPARE(reloaded.count(), 1);
        // As with a broken file, Rate was applied before the text ended: the result is false, but
        // 71 stays and reloaded() is sent.
        QVERIFY(!settings.loadFromXMLString("<S><Rate>71</Rate><Count>"));
        QCOMPARE(settings.getRate(), 71.0);
        QCOMPARE(reloaded.count(), 2);
    }

    void failedSaveKeepsThePreviousFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("onAWorker");
        // Each failure runs through save() and through a writer on a worker, and both have to end
        // in the same state with the same kind of message.
        for (const bool worker : {false, true}) {
            const char *how = worker ? ", written on a worker" : "";
            QTest::addRow("disk full mid-write%s", how) << "size limit" << worker;
            QTest::addRow("target is a folder%s", how) << "folder" << worker;
            QTest::addRow("folder removed%s", how) << "no folder" << worker;
        }
    }

    void failedSaveKeepsThePreviousFile()
    {
        QFETCH(QString, failure);
        QFETCH(bool, onAWorker);
        const QString folder = path(QStringLiteral("failing-") + QTest::currentDataTag());
        const QString file = folder + (failure == "folder" ? "/target" : "/Settings.xml");
        // The constructor creates the folder, so the branches below only add what makes the write
        // fail: a full disk with a good file in place, a folder under the file's name, or no
        // folder.
        SettingsFixture settings(file, true);
        QByteArray previous;
        if (failure == "size limit") {
            settings.setRate(70);
            settings.finishBackgroundSave();
            previous = readAll(file);
            QVERIFY(previous.contains("<Rate>70</Rate>"));
        } else if (failure == "folder") {
            QVERIFY(QDir().mkpath(file));
        } else {
            QVERIFY(QDir(folder).removeRecursively());
        }

        QSignalSpy saved(&settings, &VXSettings::saved);
        GlobalConsole::ClearText();
        {
            // The limit stays below the document's size, so the write breaks off.
            kavtest::FileSizeLimit limit(failure == "size limit" ? 64 : RLIM_INFINITY);
            // Without a working limit the write would succeed and the row would test nothing. The
            // limit ends with this block, so the later retry can write again.
            QVERIFY(limit.active());
            // The value changes at once and stays, although its write cannot succeed: after a
            // failure, memory may be ahead of the file.
            settings.setRate(80); // auto-save
            QCOMPARE(settings.getRate(), 80.0);
            QVERIFY(onAWorker ? !saveOnAWorker(settings) : !settings.save());
        }
        QCOMPARE(saved.count(), 0);
        QVERIFY(settings.errorString().contains(file));
        QVERIFY(settings.errorString().contains("not saved"));
        QVERIFY(GlobalConsole::currentText().contains(" SETTINGS " + settings.errorString()));
        if (failure == "size limit") {
            QCOMPARE(readAll(file), previous);
            // The settings file must be the only one left, so a write that broke off leaves no
            // partial file beside it.
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Settings.xml"});
            // Once writing works again the next change saves and clears the error.
            settings.setCount(20);
            settings.finishBackgroundSave();
            QCOMPARE(saved.count(), 1);
            QVERIFY(settings.errorString().isEmpty());
            // A write carries the whole object, so the Rate that could not be saved before reaches
            // the file together with the new Count.
            QVERIFY(readAll(file).contains("<Rate>80</Rate>"));
        } else if (failure == "folder") {
            QVERIFY(QFileInfo(file).isDir());
        } else {
            // Saving does not bring a removed folder back; it is the constructor that creates it.
            QVERIFY(!QFileInfo::exists(folder));
        }
    }

    // The writer a settings object gives for a large file works from the
    // values of its time: what changes afterwards, or the object going, is
    // not written, and the file is what save() would have written then.
    void writerTakesTheValuesOfItsTime_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("XML") << int(VXSettings::XML);
        QTest::newRow("JSON") << int(VXSettings::JSON);
    }

    void writerTakesTheValuesOfItsTime()
    {
        QFETCH(int, format);
        const QString file = path(QStringLiteral("writer-%1").arg(QTest::currentDataTag()));
        // Held by pointer so that the object can be destroyed before its writer runs.
        auto settings = std::make_unique<SettingsFixture>(file, false, nullptr, VXSettings::VXSettingsFormat(format));
        // A day's R peaks make a megabyte of text.
        QString peaks;
        // The lines run from 0.0 through 812.5 and 1625.0 up to 81249187.5. Most take 11 bytes
        // with the line feed, which gives a little over a million bytes.
        for (int i = 0; i < 100000; ++i)
            peaks += QString::number(i * 812.5, 'f', 1) + QLatin1Char('\n');
        settings->setChannels(peaks);
        // Taken before the writer and before the changes below, so it is the text save() would
        // have written at this moment.
        const QByteArray expected = format == VXSettings::JSON ? settings->saveToJsonByteArray().toUtf8()
                                                               : settings->saveToString().toUtf8();
        const VXSettings::FileWriter write = settings->fileWriter();
        QVERIFY(write);
        settings->setChannels(QStringLiteral("changed"));
        settings->setRate(90);
        // From here on the writer has to live on its own copy of the values; a reference back to
        // the object would dangle.
        settings.reset();
        // Starts with a text, so that an empty one at the end proves that the writer ran and
        // reported success.
        QString failure = QStringLiteral("not run");
        std::unique_ptr<QThread> worker(QThread::create([&] { failure = write(); }));
        worker->start();
        // The bound of 30 seconds turns a writer that hangs into a failed check instead of a test
        // that never ends.
        QVERIFY(worker->wait(30000));
        QCOMPARE(failure, QString());
        QCOMPARE(readAll(file), expected);
    }

    // A save on a worker: its outcome comes from the event loop as save()'s
    // would (saved(), or the reason beside the file); a save() or another
    // background save meanwhile comes after it, so the file always ends with
    // the later values; an object gone before the outcome still leaves the
    // file whole.
    void backgroundSave_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("outcome") << "outcome";
        QTest::newRow("save() at once") << "save";
        QTest::newRow("background save at once") << "background";
        QTest::newRow("object gone") << "gone";
        QTest::newRow("target is a folder") << "folder";
    }

    void backgroundSave()
    {
        QFETCH(QString, then);
        const QString file = path(QStringLiteral("background-%1.xml").arg(QTest::currentDataTag()));
        if (then == "folder")
            QVERIFY(QDir().mkpath(file));
        auto settings = std::make_unique<SettingsFixture>(file, false);
        QString peaks;
        // A large text makes it likelier that the first write is still under way when the next
        // step comes, which is the case these rows are after.
        for (int i = 0; i < 100000; ++i)
            peaks += QString::number(i * 812.5, 'f', 1) + QLatin1Char('\n');
        settings->setChannels(peaks);
        settings->setRate(70);
        QSignalSpy saved(settings.get(), &VXSettings::saved);
        settings->saveInBackground();
        if (then == "save") {
            settings->setRate(80);
            QVERIFY(settings->save());
        } else if (then == "background") {
            settings->setRate(80);
            settings->saveInBackground();
        } else if (then == "gone") {
            settings.reset();
            // Works from the path alone, so the write can still be waited for when the object that
            // started it is gone.
            SettingsSaves::settle(file);
            QVERIFY(readAll(file).contains("<Rate>70</Rate>"));
            // The last characters show that the text was written to its end and not merely begun.
            QVERIFY(readAll(file).contains(peaks.right(20).toUtf8()));
            return;
        }
        if (then == "folder") {
            QTRY_VERIFY(!settings->errorString().isEmpty());
            QVERIFY(settings->errorString().contains(file));
            // Delivers what is still queued, so that a saved() sent by mistake would be counted
            // before the check.
            kavtest::deliverQueued();
            QCOMPARE(saved.count(), 0);
            QVERIFY(QFileInfo(file).isDir());
            return;
        }
        // The end of the write and the object hearing of it are two separate moments, so both are
        // waited for.
        QTRY_VERIFY(!SettingsSaves::pending(file) && saved.count() >= 1);
        kavtest::deliverQueued();
        // Each write is told once, in order: save() takes the outcome of the
        // one before it first. A background save that took the place of one
        // still waiting is one write.
        if (then == "background")
            QVERIFY2(saved.count() == 1 || saved.count() == 2, qPrintable(QString::number(saved.count())));
        else
            QCOMPARE(saved.count(), then == "save" ? 2 : 1);
        const QByteArray written = readAll(file);
        QVERIFY(written.contains(then == "outcome" ? "<Rate>70</Rate>" : "<Rate>80</Rate>"));
        QCOMPARE(written, settings->saveToString().toUtf8());
        QVERIFY(settings->errorString().isEmpty());
    }

    void emptyPathKeepsValuesInMemory()
    {
        SettingsFixture settings(QString(), true);
        QSignalSpy saved(&settings, &VXSettings::saved);
        settings.setRate(70);
        // With no path there is nothing to write: save() counts that as success but sends no
        // saved(). The call to saveAs() was asked for a file, so an empty name gives false there,
        // still without an error text.
        QVERIFY(settings.save());
        QCOMPARE(saved.count(), 0);
        QVERIFY(!settings.saveAs(QString()));
        QVERIFY(settings.errorString().isEmpty());
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).filter("Fixture").isEmpty());
    }

    void saveAsWritesElsewhereWithoutSignal()
    {
        // The object is set to JSON although its own path ends in xml; saveAs() follows the
        // object's format, so the copy is compared with the JSON text.
        SettingsFixture settings(path("main.xml"), false, nullptr, VXSettings::JSON);
        QSignalSpy saved(&settings, &VXSettings::saved);
        settings.setRate(70);
        QVERIFY(settings.saveAs(path("copy.json")));
        // The signal speaks for the object's own file, which a copy elsewhere does not touch.
        QCOMPARE(saved.count(), 0);
        QCOMPARE(readAll(path("copy.json")), settings.saveToJsonByteArray().toUtf8());
        QVERIFY(!QFile::exists(path("main.xml")));
    }

    void constructionCreatesTheFolderButNotTheFile()
    {
        // Two levels are missing here, so the constructor has to create the whole chain of folders
        // and not just the last one.
        const QString folder = path("new/deeper");
        const QString file = folder + "/Settings.xml";
        SettingsFixture settings(file, true);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFile::exists(file));
        QCOMPARE(settings.getFilepath(), file);
        QSignalSpy changed(&settings, &VXSettings::filePathChanged);
        settings.setFilepath(file);
        // The path is the same as before and the signal still comes, unlike the property setters,
        // which stay silent on an equal value.
        QCOMPARE(changed.count(), 1);
    }

    void byNameAccessIgnoresCase()
    {
        SettingsFixture settings;
        // The second argument is returned only for an unknown name: here the current 60 comes
        // back, and below the unknown name gives 5.
        QCOMPARE(settings.getValue("rate", 5), QVariant(60.0));
        QCOMPARE(settings.getValue("nope", 5), QVariant(5));
        QCOMPARE(settings.getTextValue("SIGNAL"), QString("Random"));
        QCOMPARE(settings.getTextValue("nope"), QString());
        QVERIFY(settings.containsProperty("count"));
        QVERIFY(!settings.containsProperty("version"));
        QVERIFY(settings.setValue("COUNT", 20));
        QCOMPARE(settings.getCount(), 20);
        QVERIFY(!settings.setValue("nope", 20));
        // A text that is no number is refused as a whole, so Count keeps the 20 set before.
        QVERIFY(!settings.setValue("count", "many"));
        QCOMPARE(settings.getCount(), 20);
        QVERIFY(settings.setTextValue("band", "1,2"));
        QCOMPARE(settings.getBand(), QPointF(1, 2));
        QCOMPARE(settings.getPropertyByName("tint")->name, QString("Tint"));
        QVERIFY(!settings.getPropertyByName("nope"));
        QCOMPARE(settings.getClassName(), QString("SettingsFixture"));
    }

    // A NaN never equals itself: taken as a change, every identical set
    // would emit and save again.
    void notANumberWithoutRangeChangesNothing()
    {
        const QString file = path("nan.xml");
        SettingsFixture settings(file, true);
        QSignalSpy saved(&settings, &VXSettings::saved);
        QSignalSpy changed(&settings, &SettingsFixture::changedTolerance);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        settings.setTolerance(nan);
        settings.setTolerance(nan);
        // The result is true although nothing changes: it does not tell whether the stored value
        // is a new one.
        QVERIFY(settings.setValue("Tolerance", nan));
        settings.setTextValue("Tolerance", "nan");
        // Tolerance has no bounds, so there is no lower limit for NaN to become, as there is for
        // Rate; it keeps its default.
        QCOMPARE(settings.getTolerance(), 1e-6);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(saved.count(), 0);
        QVERIFY(!QFile::exists(file));
    }

    // Values beyond their type: narrow integers clamp instead of wrapping,
    // negative sizes are refused, whatever the way in.
    void valuesBeyondTheirType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // A number that gets clamped still counts as accepted. A refused text leaves the default,
        // so the expected value in those rows is simply the property's default.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unsigned char above") << "Level" << "300" << true << QVariant::fromValue(uchar(255));
        QTest::newRow("unsigned char below") << "Level" << "-5" << true << QVariant::fromValue(uchar(0));
        QTest::newRow("unsigned char inside") << "Level" << "7" << true << QVariant::fromValue(uchar(7));
        QTest::newRow("char above") << "Offset" << "300" << true << QVariant::fromValue(char(127));
        QTest::newRow("char below") << "Offset" << "-300" << true << QVariant::fromValue(char(-128));
        QTest::newRow("int beyond int, then its range") << "Count" << "99999999999" << true << QVariant(2000);
        QTest::newRow("int not a number") << "Count" << "many" << false << QVariant(125);
        // Refused rather than raised to zero: one negative side rejects the whole size, while the
        // row with 0,0 shows that zero itself is allowed.
        QTest::newRow("negative width") << "Area" << "-1,5" << false << QVariant(QSize(640, 480));
        QTest::newRow("negative height") << "Area" << "5,-1" << false << QVariant(QSize(640, 480));
        QTest::newRow("empty size") << "Area" << "0,0" << true << QVariant(QSize(0, 0));
        // An enumeration holds only the values it names; a number naming
        // none would be undefined in the property's variable.
        const QVariant random = QVariant::fromValue(SettingsFixture::Mode::Random);
        const QVariant ecg = QVariant::fromValue(SettingsFixture::Mode::ECG);
        QTest::newRow("enumeration below its values") << "Signal" << "-1" << false << random;
        QTest::newRow("enumeration above its values") << "Signal" << "99" << false << random;
        // This number is 2 to the power of 32, plus 2. Cut down to 32 bits it would be 2 and pass
        // as ECG, so the range has to be checked before narrowing.
        QTest::newRow("enumeration beyond int") << "Signal" << "4294967298" << false << random;
        QTest::newRow("enumeration by number") << "Signal" << "2" << true << ecg;
        QTest::newRow("enumeration by key") << "Signal" << "ECG" << true << ecg;
        QTest::newRow("enumeration by unknown key") << "Signal" << "Square" << false << random;
        const QVariant band = QVariant(QPointF(0.003, 0.04));
        QTest::newRow("point not a number") << "Band" << "nan,0.4" << false << band;
        // The second number is too large for a double and becomes infinite. The point is refused
        // as a whole, so the valid 0.1 is not taken over either.
        QTest::newRow("point infinite") << "Band" << "0.1,1e999" << false << band;
        QTest::newRow("point finite") << "Band" << "0.1,0.5" << true << QVariant(QPointF(0.1, 0.5));
    }
    void valuesBeyondTheirType()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QVariant, value);
        SettingsFixture byText;
        QCOMPARE(byText.setTextValue(name, text), accepted);
        QCOMPARE(byText.getValue(name, QVariant()), value);

        // The same from a settings file.
        SettingsFixture fromFile;
        // The text form separates two numbers with a comma, the file form with a semicolon, so
        // -1,5 goes into the document as -1;5.
        const QString element = text.contains(QLatin1Char(',')) ? QString(text).replace(',', ';') : text;
        // The load succeeds even in rows where the value is refused: the document is well formed,
        // and the property concerned just keeps its default.
        QVERIFY(fromFile.loadFromXMLString(QStringLiteral("<R><%1>%2</%1></R>").arg(name, element)));
        QCOMPARE(fromFile.getValue(name, QVariant()), value);
    }

    void numbersBeyondTheirTypeFromJson()
    {
        SettingsFixture settings;
        // These numbers arrive as floating point. Converting one beyond the target type is
        // undefined in C++, so it has to be limited first: 1e12 ends at Count's upper bound of
        // 2000, while the -1 for Signal names no value and is dropped.
        QVERIFY(settings.loadFromJson(QByteArray(R"({"Level": 300, "Offset": -1e9, "Count": 1e12, "Signal": -1})")));
        QCOMPARE(settings.getLevel(), uchar(255));
        QCOMPARE(settings.getOffset(), char(-128));
        QCOMPARE(settings.getCount(), 2000);
        QCOMPARE(settings.getSignal(), SettingsFixture::Mode::Random);
    }

    // Texts come back from the file as they were typed: a parser makes a line
    // feed of every carriage return, and XML cannot hold most control
    // characters at all. Files written before read as they always did.
    void typedTextsSurviveTheFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Windows line breaks") << QStringLiteral("first line\r\nsecond line\r\n");
        QTest::newRow("lone carriage return") << QStringLiteral("a\rb");
        QTest::newRow("tab and line feed") << QStringLiteral("a\tb\nc");
        QTest::newRow("control characters") << QStringLiteral("bell\x07, escape\x1b, form feed\x0c");
        QTest::newRow("markup") << QStringLiteral("<b>&amp;</b> \"quoted\"");
        // Plain text that merely resembles an encoded one has to come back unchanged, so a reader
        // cannot decide by the look of a text whether to decode it.
        QTest::newRow("looks encoded") << QStringLiteral("aGVsbG8=");
    }
    void typedTextsSurviveTheFile()
    {
        QFETCH(QString, text);
        // The rows share this file; each one's save() replaces it before it is read again.
        const QString file = m_dir.filePath(QStringLiteral("typed.settings"));
        {
            SettingsFixture written(file, false, nullptr, VXSettings::XML);
            written.setChannels(text);
            // The second key contains a space, which an XML element name cannot, so it has to be
            // stored in another way than the first key.
            written.setLabels(StringMap{{QStringLiteral("comment"), text}, {QStringLiteral("two words"), text}});
            QVERIFY(written.save());
        }
        // A second object is used so that the texts can only have come from the file, not from
        // memory.
        SettingsFixture read(file, false, nullptr, VXSettings::XML);
        QVERIFY(read.reload());
        QCOMPARE(read.getChannels(), text);
        QCOMPARE(read.getLabels().value(QStringLiteral("comment")), text);
        QCOMPARE(read.getLabels().value(QStringLiteral("two words")), text);
    }

    void filesWrittenBeforeStillRead()
    {
        SettingsFixture settings;
        QVERIFY(settings.loadFromXMLString(
            QStringLiteral("<R><Channels>a\nb&#13;c</Channels><Path>aGVsbG8=</Path></R>")));
        // The numeric reference in the document survives parsing as a carriage return, while the
        // plain line break stays a line feed.
        QCOMPARE(settings.getChannels(), QStringLiteral("a\nb\rc"));
        QCOMPARE(settings.getPath(), QStringLiteral("aGVsbG8="));
        // Text a person can read stays readable in the file.
        settings.setChannels(QStringLiteral("line\r\nbreak"));
        // Only the carriage return is written as a reference; the line feed and the words stay as
        // they are, so the text is not encoded as a whole.
        QVERIFY(settings.saveToString().contains(QStringLiteral("<Channels>line&#xd;\nbreak</Channels>")));
    }

    void descriptorSeesTheWholeClass()
    {
        EagerSettings settings(path("eager.xml"));
        // Base is listed first and Extra follows, although the first lookup took place before
        // Extra existed.
        QCOMPARE(settings.getPropertiesNames(), QList<QString>({"Base", "Extra"}));
        QVERIFY(settings.setValue("extra", 5));
        QCOMPARE(settings.getExtra(), 5);
    }

    void toogleItemInStringList_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("after");
        // Spaces around the item are cut before it is compared or added, so the list receives the
        // bare letter. The result tells whether the list changed.
        QTest::newRow("add trims") << QStringList{"b"} << "  a  " << true << true << QStringList{"b", "a"};
        QTest::newRow("add present") << QStringList{"a"} << "a" << true << false << QStringList{"a"};
        QTest::newRow("add empty") << QStringList{} << "   " << true << false << QStringList{};
        // Only the first match goes: the list a, b, a becomes b, a. The item is trimmed here as
        // well.
        QTest::newRow("remove first only") << QStringList{"a", "b", "a"} << " a" << false << true
                                           << QStringList{"b", "a"};
        QTest::newRow("remove is case-sensitive") << QStringList{"a"} << "A" << false << false
                                                  << QStringList{"a"};
    }

    void toogleItemInStringList()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, item);
        QFETCH(bool, add);
        QFETCH(bool, result);
        QFETCH(QStringList, after);
        // The list is passed by reference and changed in place, so the second comparison looks at
        // the same variable.
        QCOMPARE(VXSettings::toogleItemInStringList(list, item, add), result);
        QCOMPARE(list, after);
    }
};

// Creates a QCoreApplication, which is enough for the event loop that delivers background
// outcomes; no display is needed.
QTEST_GUILESS_MAIN(tst_VXSettings)
#include "tst_VXSettings.moc"
