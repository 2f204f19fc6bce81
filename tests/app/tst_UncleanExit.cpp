// The start after an unclean exit: a program killed between a data record's
// write and its header's count leaves a record that other readers refuse;
// the next start repairs every record of the records folder before the tree
// lists it, never one this program is writing, and names the records it
// cannot repair. The subject typed before the record survives the kill.
#include "BaseDravisoneSettings.h"
#include "ChildProcess.h"
#include "Deadline.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "EDFReader.h"
#include "EDFWriter.h"
#include "EdfLibraryReading.h"
#include "FakeClock.h"
#include "GeneratorModelFixture.h"
#include "GeneratorVirtualDevice.h"
#include "GlobalConsole.h"
#include "RecordSummary.h"
#include "ScriptedMessageBoxes.h"
#include "TestSupport.h"
#include "UncleanExitCheck.h"
#include "UnprivilegedUser.h"
#include "UserNotices.h"
#include "VorbexCore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr int kRate = 250;
constexpr qint64 kRecordCountAt = 236;
// Far longer than a run of the program takes under the sanitizers on a busy
// machine; only a program that hangs runs out, and the test then says where.
constexpr int kProgramLimitMs = 120000;

// The record count the header declares.
qint64 declaredRecords(const QString &path)
{
    return kavtest::fileContent(path).mid(kRecordCountAt, 8).trimmed().toLongLong();
}

// A closed record of `seconds` whose header then loses its last record: the
// file a writer killed between the record and the count leaves.
bool writeCutOffRecord(const QString &path, int seconds)
{
    EDFWriter writer(path, {QStringLiteral("ECG")}, kRate, {}, {});
    writer.takeStartTime(NClock::monotonicMs());
    QList<QList<float>> block(1);
    for (int i = 0; i < seconds * kRate; ++i)
        block[0].append(float(100.0 * std::sin(i / 10.0)));
    if (!writer.writeData(block) || !writer.close(false))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(kRecordCountAt)
           && file.write(QByteArray::number(seconds - 1).leftJustified(8, ' ')) == 8;
}

QStringList recordFiles(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.edf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

class tst_UncleanExit : public QObject
{
    Q_OBJECT
private slots:
    void killedRecordIsRepairedAtTheNextStart();
    void fileSizeLimitIsToldAndTheProgramGoesOn();
    void repairOnlyAfterAnUncleanExit_data();
    void repairOnlyAfterAnUncleanExit();
    void recordBeingWrittenIsNeverTouched();
    void unrepairableRecordIsNamed();
    void nothingNamedWithoutARecording();
    void theMarkerNamesWhatIsBeingRecorded();
    void readOnlyRecordIsNamedWithTheSystemsReason();
    void markerThatIsNoRegularFile_data();
    void markerThatIsNoRegularFile();
    void markerThatCannotBeWrittenIsANotice_data();
    void markerThatCannotBeWrittenIsANotice();
    void linkInTheMarkersPlaceIsReplaced_data();
    void linkInTheMarkersPlaceIsReplaced();
    void linkInAReadOnlyFolderIsNeverWrittenThrough_data();
    void linkInAReadOnlyFolderIsNeverWrittenThrough();
    void recordsInLinkedFoldersAreRepaired();
    void subjectIsOnDiskFromTheStart_data();
    void subjectIsOnDiskFromTheStart();
};

// The program (its start as main() runs it) killed inside the window, then
// started again: the record reads whole in the EDF library and in ours, and
// the records tree shows the subject typed before the record.
void tst_UncleanExit::killedRecordIsRepairedAtTheNextStart()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment;
    const QString data = kavtest::GeneratorModelFixture::seedProgramHome(home, &environment);
    QVERIFY(!data.isEmpty());
    QString failure;
    const auto run = [&environment, &failure](const QStringList &arguments, QProcess &program) {
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(RECORDINGPROGRAM_PATH), arguments);
        return kavtest::waitForEnd(program, kProgramLimitMs, &failure);
    };

    // Killed right after its third data record reached the disk.
    environment.insert(QStringLiteral("KAVROLINTH_KILL_AT_RECORD"), QStringLiteral("3"));
    QProcess recording;
    QVERIFY2(run({QStringLiteral("record"), QStringLiteral("Mouse 7"), QStringLiteral("before the kill")}, recording),
             qPrintable(failure));
    if (recording.exitStatus() != QProcess::CrashExit)
        QFAIL(qPrintable(kavtest::howItEnded(recording)));
    environment.remove(QStringLiteral("KAVROLINTH_KILL_AT_RECORD"));
    QVERIFY(QFile::exists(UncleanExitCheck::markerPath(data)));
    const QStringList records = recordFiles(data + QStringLiteral("Records"));
    QCOMPARE(records.size(), 1);
    const QString record = records.first();
    // The killed run's marker names the record it was writing.
    QVERIFY(UncleanExitCheck::recordingIn(kavtest::fileContent(UncleanExitCheck::markerPath(data))).contains(record));
    // A file of bytes no recording wrote, beside it: the repair cannot
    // read it, and it is not the crash's doing.
    const QString noise = data + QStringLiteral("Records/noise.edf");
    QVERIFY(kavtest::writeFileContent(noise, QByteArray(3000, '\x9c')));
    // The fault itself: three records on disk, two in the header, and the
    // EDF library refuses the file.
    QCOMPARE(declaredRecords(record), 2);
    qint64 theirRecords = 0;
    QList<double> theirs;
    QString error;
    QVERIFY(!kavtest::readWithEdfLibrary(QStringLiteral(EDFCHECK_PATH), record, &theirRecords, &theirs, &error));
    // The subject was on disk from the record's start.
    QCOMPARE(RecordSummary(record).getPatientName(), QStringLiteral("Mouse 7"));
    QCOMPARE(RecordSummary(record).getPatientComment(), QStringLiteral("before the kill"));

    QProcess next;
    QVERIFY2(run({QStringLiteral("start")}, next), qPrintable(failure));
    QVERIFY(kavtest::endedWithZero(next));
    const QString console = QString::fromLocal8Bit(next.readAllStandardError());
    // One console entry for the repaired record (the console repeats its
    // entries on the error output with their time).
    const QStringList repaired = console.split(QLatin1Char('\n')).filter(
        QRegularExpression(QStringLiteral("^EDF record .* repaired to its 3 complete data records$")));
    QVERIFY2(repaired.size() == 1, qPrintable(console));
    QVERIFY(repaired.first().contains(record));
    // Both listed in the tree as they are; neither named as unrepaired.
    QStringList listed = QString::fromUtf8(next.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("record\t%1\tMouse 7").arg(record),
                                  QStringLiteral("record\t%1\t").arg(noise)}));
    // A clean end leaves no marker.
    QVERIFY(!QFile::exists(UncleanExitCheck::markerPath(data)));

    // Every complete second, alike in both readers (the program stores its
    // samples negated and reads them back).
    QCOMPARE(declaredRecords(record), 3);
    QVERIFY2(kavtest::readWithEdfLibrary(QStringLiteral(EDFCHECK_PATH), record, &theirRecords, &theirs, &error),
             qPrintable(error));
    QCOMPARE(theirRecords, 3);
    QCOMPARE(theirs.size(), 3 * kRate);
    EDFReader reader(record);
    QVERIFY2(reader.open(), qPrintable(reader.errorText()));
    const QList<float> ours = reader.getChannelDataFloat(0, 0, 3 * kRate);
    QCOMPARE(ours.size(), 3 * kRate);
    for (int i = 0; i < ours.size(); ++i) {
        if (std::abs(ours[i] + float(theirs[i])) > 0.07f)
            QFAIL(qPrintable(QStringLiteral("sample %1: %2 vs %3").arg(i).arg(ours[i]).arg(-theirs[i])));
    }
    const auto [low, high] = std::minmax_element(ours.begin() + 2 * kRate, ours.end());
    QVERIFY2(*high - *low > 1.0f, "the last second is flat");
}

// The program run under a small file size limit (ulimit -f), with the
// system's default for the signal a write past it raises: a settings save
// and the record being written fail as on a full disk, are told with the
// file and the system's reason, the record's header counts what it holds,
// and the program goes on to its clean end.
void tst_UncleanExit::fileSizeLimitIsToldAndTheProgramGoesOn()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment;
    const QString data = kavtest::GeneratorModelFixture::seedProgramHome(home, &environment);
    QVERIFY(!data.isEmpty());
    const QString settingsPath = data + QStringLiteral("Settings.xml");
    constexpr rlim_t kLimit = 16 * 1024;
    QVERIFY(QFileInfo(settingsPath).size() < qint64(kLimit));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        // As a shell gives it, whatever this test process ignores.
        std::signal(SIGXFSZ, SIG_DFL);
    });
    program.start(QStringLiteral(RECORDINGPROGRAM_PATH), {QStringLiteral("limited"), QStringLiteral("Mouse 8")});
    QString failure;
    QVERIFY2(kavtest::waitForEnd(program, kProgramLimitMs, &failure), qPrintable(failure));
    QVERIFY(kavtest::endedWithZero(program));
    const QString console = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY(!QFile::exists(UncleanExitCheck::markerPath(data)));

    const QStringList records = recordFiles(data + QStringLiteral("Records"));
    QCOMPARE(records.size(), 1);
    const QString record = records.first();
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList notices = lines.filter(QRegularExpression(QStringLiteral("^notice\t")))
                                    .filter(QDir::toNativeSeparators(settingsPath));
    QVERIFY2(notices.size() == 1 && notices.first().contains(tooLarge), qPrintable(lines.join(QLatin1Char('\n'))));
    const QStringList device = lines.filter(QRegularExpression(QStringLiteral("^device\t")))
                                   .filter(QDir::toNativeSeparators(record));
    QVERIFY2(device.size() == 1 && device.first().contains(tooLarge), qPrintable(lines.join(QLatin1Char('\n'))));

    // Whole: the EDF library reads every record the header counts, and the
    // file holds no more.
    const qint64 declared = declaredRecords(record);
    QVERIFY(declared >= 1);
    qint64 theirRecords = 0;
    QList<double> theirs;
    QString error;
    QVERIFY2(kavtest::readWithEdfLibrary(QStringLiteral(EDFCHECK_PATH), record, &theirRecords, &theirs, &error),
             qPrintable(error));
    QCOMPARE(theirRecords, declared);
    QVERIFY(QFileInfo(record).size() <= qint64(kLimit));
}

void tst_UncleanExit::repairOnlyAfterAnUncleanExit_data()
{
    QTest::addColumn<bool>("markerLeft");
    QTest::newRow("the last run was killed") << true;
    QTest::newRow("the last run ended cleanly") << false;
}

void tst_UncleanExit::repairOnlyAfterAnUncleanExit()
{
    QFETCH(bool, markerLeft);
    QTemporaryDir data;
    const QString marker = UncleanExitCheck::markerPath(data.path());
    QCOMPARE(marker, data.filePath(QStringLiteral(".running")));
    const QString records = data.filePath(QStringLiteral("Records/"));
    QVERIFY(QDir().mkpath(records + QStringLiteral("Mice")));
    const QString cutOff = records + QStringLiteral("Mice/cut.edf");
    const QString sound = records + QStringLiteral("sound.edf");
    QVERIFY(writeCutOffRecord(cutOff, 3));
    QVERIFY(writeCutOffRecord(sound, 2));
    {
        // An intact record: its count says what it holds.
        QFile file(sound);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(kRecordCountAt) && file.write("2       ") == 8);
    }
    const QByteArray soundBytes = kavtest::fileContent(sound);
    if (markerLeft)
        QVERIFY(kavtest::writeFileContent(marker, "1234\n"));

    GlobalConsole::ClearText();
    {
        UncleanExitCheck check(data.path());
        QCOMPARE(check.previousRunUnclean(), markerLeft);
        QVERIFY(QFile::exists(marker));
        QVERIFY(check.repairRecords(records).isEmpty());
    }
    // A clean end of the run removes the marker.
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(declaredRecords(cutOff), markerLeft ? 3 : 2);
    QCOMPARE(kavtest::fileContent(sound), soundBytes);
    const QString console = GlobalConsole::currentText();
    QCOMPARE(console.count(QStringLiteral("repaired to its")), markerLeft ? 1 : 0);
    QCOMPARE(console.contains(cutOff), markerLeft);
}

// A start that finds the marker while a record of this program is being
// written (a second window's start, a test) repairs the others and leaves
// that one alone; it goes on and is read whole after its stop.
void tst_UncleanExit::recordBeingWrittenIsNeverTouched()
{
    kavtest::GeneratorModelFixture fixture;
    QVERIFY(fixture.isValid());
    FakeClock clock;
    auto model = fixture.makeModel();
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    kavtest::GeneratorModelFixture::feed(clock, generator, 1);
    const QString cutOff = model->recordsFolder() + QStringLiteral("cut.edf");
    QVERIFY(writeCutOffRecord(cutOff, 3));
    const QString recording = model->core()->startRecord(model->recordsFolder() + QStringLiteral("live"), true);
    QVERIFY(!recording.isEmpty());
    kavtest::GeneratorModelFixture::feed(clock, generator, 3);
    const QByteArray written = kavtest::fileContent(recording);

    QVERIFY(kavtest::writeFileContent(UncleanExitCheck::markerPath(fixture.dataFolder()), "1\n"));
    UncleanExitCheck check(fixture.dataFolder());
    QVERIFY(check.previousRunUnclean());
    QVERIFY(check.repairRecords(model->recordsFolder()).isEmpty());
    QCOMPARE(declaredRecords(cutOff), 3);
    QCOMPARE(kavtest::fileContent(recording), written);

    kavtest::GeneratorModelFixture::feed(clock, generator, 2);
    QVERIFY(model->core()->isRecording());
    model->core()->stopRecord();
    kavtest::deliverQueued();
    // Its header counts every second, the one written after the repair too.
    QCOMPARE(declaredRecords(recording), 5);
    QVERIFY(kavtest::fileContent(recording).startsWith(written.left(int(kRecordCountAt))));
}

// A record the killed run was writing that no count can mend is named to
// the user with the reason, once the event loop runs, and stays where it is.
// A file of random bytes named like a record, which no recording wrote, is
// no record the crash left: it is not named.
void tst_UncleanExit::unrepairableRecordIsNamed()
{
    QTemporaryDir data;
    const QString records = data.filePath(QStringLiteral("Records/"));
    QVERIFY(QDir().mkpath(records + QStringLiteral("Mice")));
    const QString broken = records + QStringLiteral("Mice/broken.edf");
    QVERIFY(kavtest::writeFileContent(broken, QByteArray("0       ") + QByteArray(300, 'x')));
    const QString noise = records + QStringLiteral("noise.edf");
    QByteArray random(4096, '\0');
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char(QRandomGenerator::global()->bounded(256));
    QVERIFY(kavtest::writeFileContent(noise, random));
    QVERIFY(kavtest::writeFileContent(UncleanExitCheck::markerPath(data.path()),
                                      UncleanExitCheck::markerContent(1, {broken, records + "Mice/broken.log"})));
    ScriptedMessageBoxes boxes;
    UncleanExitCheck check(data.path());
    QCOMPARE(check.previousRecording(), (QStringList{broken, records + "Mice/broken.log"}));
    const QList<EdfRecordRepair::Result> unrepaired = check.repairRecords(records);
    QCOMPARE(unrepaired.size(), 1);
    QCOMPARE(unrepaired.first().path, broken);
    QVERIFY(boxes.shown().isEmpty());
    kavtest::deliverQueued();
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(!boxes.lastWaited());
    QCOMPARE(boxes.last().icon, QMessageBox::Warning);
    const QString text = boxes.last().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(broken)) && text.contains(unrepaired.first().reason),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("noise")), qPrintable(text));
    QVERIFY(QFile::exists(broken));
    QCOMPARE(kavtest::fileContent(noise), random);
}

// A marker that names no recording (a run that recorded nothing, or one
// of an earlier form) names no record, whatever the repair cannot read.
void tst_UncleanExit::nothingNamedWithoutARecording()
{
    QTemporaryDir data;
    const QString records = data.filePath(QStringLiteral("Records/"));
    QVERIFY(QDir().mkpath(records));
    QVERIFY(kavtest::writeFileContent(records + QStringLiteral("broken.edf"),
                                      QByteArray("0       ") + QByteArray(300, 'x')));
    QVERIFY(kavtest::writeFileContent(UncleanExitCheck::markerPath(data.path()), "1\n"));
    ScriptedMessageBoxes boxes;
    UncleanExitCheck check(data.path());
    QVERIFY(check.previousRunUnclean());
    QVERIFY(check.previousRecording().isEmpty());
    QVERIFY(check.repairRecords(records).isEmpty());
    kavtest::deliverQueued();
    QVERIFY(boxes.shown().isEmpty());
}

// The marker names every file a recording writes from its start to its
// stop, so that the start after a kill knows them; paths of any bytes come
// back as they were.
void tst_UncleanExit::theMarkerNamesWhatIsBeingRecorded()
{
    kavtest::GeneratorModelFixture fixture;
    QVERIFY(fixture.isValid());
    FakeClock clock;
    const QString marker = UncleanExitCheck::markerPath(fixture.dataFolder());
    UncleanExitCheck check(fixture.dataFolder());
    QVERIFY(!check.previousRunUnclean());
    QVERIFY(UncleanExitCheck::recordingIn(kavtest::fileContent(marker)).isEmpty());
    auto model = fixture.makeModel();
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    kavtest::GeneratorModelFixture::feed(clock, generator, 1);
    QVERIFY(QDir().mkpath(model->recordsFolder() + QStringLiteral("Мыши\t%0A")));
    const QString recording = model->core()->startRecord(model->recordsFolder() + QStringLiteral("Мыши\t%0A/live"), true);
    QVERIFY(!recording.isEmpty());
    kavtest::GeneratorModelFixture::feed(clock, generator, 2);
    const QByteArray during = kavtest::fileContent(marker);
    QVERIFY2(during.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'), during.constData());
    const QStringList named = UncleanExitCheck::recordingIn(during);
    QVERIFY2(named.contains(recording), qPrintable(named.join('|')));
    QVERIFY2(named.contains(QFileInfo(recording).path() + QStringLiteral("/live.log")), qPrintable(named.join('|')));
    model->core()->stopRecord();
    kavtest::deliverQueued();
    QVERIFY(UncleanExitCheck::recordingIn(kavtest::fileContent(marker)).isEmpty());
    QVERIFY(kavtest::fileContent(marker).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

// A cut-off record the user may not write (copied from read-only media,
// another user's) is named with the system's reason, not only "cannot be
// opened", and stays as it was.
void tst_UncleanExit::readOnlyRecordIsNamedWithTheSystemsReason()
{
    QTemporaryDir data;
    const QString records = data.filePath(QStringLiteral("Records/"));
    QVERIFY(QDir().mkpath(records));
    const QString cutOff = records + QStringLiteral("read-only.edf");
    QVERIFY(writeCutOffRecord(cutOff, 3));
    const QByteArray before = kavtest::fileContent(cutOff);
    QVERIFY(kavtest::writeFileContent(UncleanExitCheck::markerPath(data.path()),
                                      UncleanExitCheck::markerContent(1, {cutOff})));
    QVERIFY(QFile::setPermissions(cutOff, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ScriptedMessageBoxes boxes;
    QList<EdfRecordRepair::Result> unrepaired;
    {
        const kavtest::UnprivilegedUser user({data.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        UncleanExitCheck check(data.path());
        unrepaired = check.repairRecords(records);
    }
    QCOMPARE(unrepaired.size(), 1);
    kavtest::deliverQueued();
    QCOMPARE(boxes.shown().size(), 1);
    const QString text = boxes.last().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(cutOff)), qPrintable(text));
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(text));
    QCOMPARE(kavtest::fileContent(cutOff), before);
}

void tst_UncleanExit::markerThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo" << "a FIFO";
    QTest::newRow("a folder") << "folder" << "a folder";
    QTest::newRow("a link to a FIFO") << "link to fifo" << "a FIFO";
    QTest::newRow("a link to a folder") << "link to folder" << "a folder";
}

// Something else where the marker goes would hold the start in open() for
// ever (a FIFO waits for a writer): it is not opened, the start goes on with
// the records checked, the console says why, and the thing stays as it was.
void tst_UncleanExit::markerThatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir data;
    const QString marker = UncleanExitCheck::markerPath(data.path());
    const QString elsewhere = data.filePath(QStringLiteral("elsewhere"));
    const QString made = kind.startsWith(QStringLiteral("link")) ? elsewhere : marker;
    if (kind.endsWith(QStringLiteral("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(made).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(made));
    if (made != marker)
        QVERIFY(QFile::link(elsewhere, marker));
    const QString records = data.filePath(QStringLiteral("Records/"));
    QVERIFY(QDir().mkpath(records));
    const QString cutOff = records + QStringLiteral("cut.edf");
    QVERIFY(writeCutOffRecord(cutOff, 3));

    GlobalConsole::ClearText();
    {
        kavtest::Deadline deadline(10000, "starting beside a marker that is no regular file");
        UncleanExitCheck check(data.path());
        QVERIFY(check.previousRunUnclean());
        QVERIFY(check.repairRecords(records).isEmpty());
    }
    QCOMPARE(declaredRecords(cutOff), 3);
    const QString console = GlobalConsole::currentText();
    QVERIFY2(console.contains(QStringLiteral("The marker %1 cannot be used (%2").arg(marker, reason)),
             qPrintable(console));
    const QFileInfo after(marker);
    QCOMPARE(after.isSymLink(), made != marker);
    QVERIFY(after.exists());
    QCOMPARE(after.isDir(), kind.endsWith(QStringLiteral("folder")));
}

void tst_UncleanExit::markerThatCannotBeWrittenIsANotice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO") << "fifo" << "a FIFO";
    QTest::newRow("a data folder the user cannot write") << "read-only folder"
                                                         << QString::fromLocal8Bit(std::strerror(EACCES));
}

// A run whose crash would not be repaired says so where the start's other
// findings about the program's files are told, with the file and the reason.
void tst_UncleanExit::markerThatCannotBeWrittenIsANotice()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir data;
    const QString marker = UncleanExitCheck::markerPath(data.path());
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(marker).constData(), 0600), 0);
    else
        QVERIFY(QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    UserNotices::instance()->clear();
    {
        const kavtest::UnprivilegedUser user({data.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        kavtest::Deadline deadline(10000, "starting beside a marker that cannot be written");
        UncleanExitCheck check(data.path());
    }
    QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QList<QString> notices = UserNotices::instance()->notices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QDir::toNativeSeparators(marker)) && notices.first().contains(reason)
                 && notices.first().contains("not checked and repaired"),
             qPrintable(notices.first()));
    QCOMPARE(QFileInfo::exists(marker), kind == "fifo");
}

void tst_UncleanExit::linkInTheMarkersPlaceIsReplaced_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("putBack");
    QTest::newRow("a link to nothing") << false << false;
    QTest::newRow("a link to a file") << true << false;
    QTest::newRow("a link to nothing, put back before the open") << false << true;
    QTest::newRow("a link to a file, put back before the open") << true << true;
}

// The link is none of the program's: the marker takes its place, and what
// it pointed to is neither made nor cut, during the run or after it. Put
// back by another process between its removal and the marker's open, it
// stays, and the start says the marker cannot be written, and why.
void tst_UncleanExit::linkInTheMarkersPlaceIsReplaced()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, putBack);
    QTemporaryDir data;
    const QString marker = UncleanExitCheck::markerPath(data.path());
    const QString target = data.filePath(QStringLiteral("someone's file"));
    if (targetExists)
        QVERIFY(kavtest::writeFileContent(target, "keep me"));
    QVERIFY(QFile::link(target, marker));
    UserNotices::instance()->clear();
    int linksPutBack = 0;
    if (putBack) {
        UncleanExitCheck::beforeOpen = [&](const QString &path) {
            if (path == marker && !QFileInfo(marker).isSymLink() && QFile::link(target, marker))
                ++linksPutBack;
        };
    }
    const auto noHook = qScopeGuard([] { UncleanExitCheck::beforeOpen = {}; });
    {
        UncleanExitCheck check(data.path());
        QVERIFY(check.previousRunUnclean());
        const QFileInfo running(marker);
        QCOMPARE(running.isSymLink(), putBack);
        QCOMPARE(running.isFile(), !putBack || targetExists);
    }
    QCOMPARE(linksPutBack, putBack ? 1 : 0);
    QCOMPARE(QFileInfo(marker).isSymLink(), putBack);
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(kavtest::fileContent(target), QByteArray("keep me"));
    const QList<QString> notices = UserNotices::instance()->notices();
    if (!putBack) {
        QVERIFY(!QFileInfo::exists(marker));
        QVERIFY(notices.isEmpty());
        return;
    }
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first(), UncleanExitCheck::markerText(marker, QString::fromLocal8Bit(std::strerror(ELOOP))));
}

void tst_UncleanExit::linkInAReadOnlyFolderIsNeverWrittenThrough_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to nothing") << false;
    QTest::newRow("a link to a file") << true;
}

// A data folder the user may not write keeps the link in the marker's place:
// the file it points to, in a folder the user may write, is neither cut nor
// made, and the start says the marker cannot be written, and why.
void tst_UncleanExit::linkInAReadOnlyFolderIsNeverWrittenThrough()
{
    QFETCH(bool, targetExists);
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    const QString notes = home.filePath(QStringLiteral("notes"));
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(notes));
    const QString marker = UncleanExitCheck::markerPath(data);
    const QString target = notes + QStringLiteral("/precious notes.txt");
    if (targetExists)
        QVERIFY(kavtest::writeFileContent(target, "precious notes"));
    QVERIFY(QFile::link(target, marker));
    UserNotices::instance()->clear();
    {
        const kavtest::UnprivilegedUser user({home.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther));
        {
            UncleanExitCheck check(data);
            QVERIFY(check.previousRunUnclean());
        }
        QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QCOMPARE(QFileInfo(marker).symLinkTarget(), target);
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(kavtest::fileContent(target), QByteArray("precious notes"));
    const QList<QString> notices = UserNotices::instance()->notices();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first(), UncleanExitCheck::markerText(marker, QString::fromLocal8Bit(std::strerror(EACCES))));
}

// The records tree lists linked folders (each real folder once): a record
// cut off in one is repaired like any other, a link loop ends, and a record
// reached through two links is repaired once.
void tst_UncleanExit::recordsInLinkedFoldersAreRepaired()
{
    QTemporaryDir data;
    const QString records = data.filePath(QStringLiteral("Records/"));
    const QString outside = data.filePath(QStringLiteral("Mice"));
    QVERIFY(QDir().mkpath(records + QStringLiteral("own")));
    QVERIFY(QDir().mkpath(outside));
    const QString linked = outside + QStringLiteral("/cut.edf");
    const QString own = records + QStringLiteral("own/cut.edf");
    QVERIFY(writeCutOffRecord(linked, 3));
    QVERIFY(writeCutOffRecord(own, 2));
    QVERIFY(QFile::link(outside, records + QStringLiteral("mice")));
    QVERIFY(QFile::link(outside, records + QStringLiteral("own/mice again")));
    QVERIFY(QFile::link(QStringLiteral(".."), records + QStringLiteral("own/up")));
    QVERIFY(QFile::link(QStringLiteral("."), outside + QStringLiteral("/loop")));
    QCOMPARE(::mkfifo(QFile::encodeName(outside + QStringLiteral("/pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(outside + QStringLiteral("/pipe"), records + QStringLiteral("pipe.edf")));
    QVERIFY(kavtest::writeFileContent(UncleanExitCheck::markerPath(data.path()), "1\n"));

    GlobalConsole::ClearText();
    {
        kavtest::Deadline deadline(10000, "repairing records over link loops");
        UncleanExitCheck check(data.path());
        QVERIFY(check.repairRecords(records).isEmpty());
    }
    QCOMPARE(declaredRecords(linked), 3);
    QCOMPARE(declaredRecords(own), 2);
    const QString console = GlobalConsole::currentText();
    QCOMPARE(console.count(QStringLiteral("repaired to its")), 2);
    QVERIFY2(console.contains(records + QStringLiteral("mice/cut.edf")), qPrintable(console));
}

void tst_UncleanExit::subjectIsOnDiskFromTheStart_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("ecgTemplate");
    QTest::newRow("a mouse") << "Mouse 7" << "after the injection" << int(KavrolinthCommon::Rodent);
    QTest::newRow("a person in Russian") << "Иванов И. И." << "после нагрузки" << int(KavrolinthCommon::Human);
    QTest::newRow("nothing typed") << "" << "" << int(KavrolinthCommon::Human);
}

// Before the record's first second, as the records tree reads it; the
// completed analysis keeps it.
void tst_UncleanExit::subjectIsOnDiskFromTheStart()
{
    QFETCH(QString, subject);
    QFETCH(QString, comment);
    QFETCH(int, ecgTemplate);
    kavtest::GeneratorModelFixture fixture;
    FakeClock clock;
    auto model = fixture.makeModel([ecgTemplate](DravisoneSettings &s) {
        s.setECGTemplate(KavrolinthCommon::ECGProcessingTemplate(ecgTemplate));
    });
    QVERIFY(kavtest::GeneratorModelFixture::startGenerator(*model));
    model->setLastPatientName(subject);
    model->setLastPatientComment(comment);
    const QString record = model->core()->startRecord(model->recordsFolder() + QStringLiteral("live"), true);
    QVERIFY(!record.isEmpty());
    {
        RecordSummary summary(record);
        QCOMPARE(summary.getPatientName(), subject);
        QCOMPARE(summary.getPatientComment(), comment);
        QCOMPARE(int(summary.getECGTemplate()), ecgTemplate);
    }
    model->core()->stopRecord();
    kavtest::deliverQueued();
    RecordSummary summary(record);
    QCOMPARE(summary.getPatientName(), subject);
    QCOMPARE(summary.getPatientComment(), comment);
}

QTEST_MAIN(tst_UncleanExit)
#include "tst_UncleanExit.moc"
