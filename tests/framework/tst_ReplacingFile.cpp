#include <QtTest>

#include "ChildProcess.h"
#include "EndingTemporarySteps.h"
#include "FileUtilities.h"
#include "HookedTemporarySteps.h"
#include "PendingTemporaries.h"
#include "ReplacingFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every name in the folder, hidden ones too.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The notes and marks of processes other than this one.
QStringList othersNotes(const QString &notes)
{
    QStringList others;
    const QString own = QString::number(::getpid()) + QLatin1Char('-');
    for (const QString &name : entries(notes)) {
        if (!name.startsWith(own))
            others.append(name);
    }
    return others;
}

// A temporary a writer that is gone left in the folder (made beside
// `target`, then the process ended before it could be forgotten); empty
// when none could be made.
QString leftByAWriterThatIsGone(const QString &folder)
{
    const QString told = folder + "/.made";
    const kavtest::ChildEnd end = kavtest::runInChild([&] {
        QString made;
        if (PendingTemporaries::createBeside(folder + "/export.pdf", &made) < 0
            || !kavtest::writeFileContent(told, QFile::encodeName(made)))
            ::_exit(2);
    });
    const QString made = QFile::decodeName(kavtest::fileContent(told));
    QFile::remove(told);
    return end == kavtest::ChildEnd::Completed && QFileInfo::exists(made) ? made : QString();
}

} // namespace

// Whole files put in place of the old ones in one step: the placed file
// keeps the old one's mode and group, a write ended at any of its file
// steps (the process killed) leaves the old file or the new one and nothing
// else once the next start has swept, with or without files that have no
// name, and the sweep removes only what a writer that is gone made.
class tst_ReplacingFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void placedFileKeepsTheModeAndGroup_data();
    void placedFileKeepsTheModeAndGroup();
    void linkedFileIsReplacedAndTheLinkKept();
    void discardedOrFailedWriteKeepsTheOldFile();
    void endedAtEachStepLeavesNothingAfterTheNextStart_data();
    void endedAtEachStepLeavesNothingAfterTheNextStart();
    void sweepRemovesOnlyWhatAWriterThatIsGoneMade_data();
    void sweepRemovesOnlyWhatAWriterThatIsGoneMade();
    void noteOfAFolderNotThereStaysForALaterStart();
    void noteOfAFolderNotThereAsNotedStaysUntilItIsBack_data();
    void noteOfAFolderNotThereAsNotedStaysUntilItIsBack();
    void aStickTellsItsFilesByName_data();
    void aStickTellsItsFilesByName();
    void aFolderSwappedForALinkBeforeTheRemovalTakesNothingElsewhere();
    void setEndedHalfPlacedIsWholeOrAbsent_data();
    void setEndedHalfPlacedIsWholeOrAbsent();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_files;
    QString m_notes;
};

void tst_ReplacingFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files = m_dir->filePath("files");
    m_notes = m_dir->filePath("notes");
    QVERIFY(QDir().mkpath(m_files));
    PendingTemporaries::setFolder(m_notes);
}

void tst_ReplacingFile::cleanup()
{
    PendingTemporaries::setFolder(QString());
    m_dir.reset();
}

void tst_ReplacingFile::placedFileKeepsTheModeAndGroup_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no old file
    QTest::addColumn<bool>("otherGroup");
    QTest::addColumn<bool>("unnamedFiles");
    for (const bool unnamed : {true, false}) {
        const char *kind = unnamed ? "files without a name" : "without them";
        QTest::addRow("private, %s", kind) << 0600 << false << unnamed;
        QTest::addRow("shared with the group, %s", kind) << 0640 << true << unnamed;
        QTest::addRow("group may write, %s", kind) << 0660 << true << unnamed;
        QTest::addRow("everyone may read, %s", kind) << 0644 << false << unnamed;
        QTest::addRow("new file, %s", kind) << -1 << false << unnamed;
    }
}

// A colleague who reads the file through its group still reads it once it
// is saved again; a private file stays private; a new file gets the mode
// the umask gives, not the temporary's 0600. Nothing else is left beside it.
void tst_ReplacingFile::placedFileKeepsTheModeAndGroup()
{
    QFETCH(int, oldMode);
    QFETCH(bool, otherGroup);
    QFETCH(bool, unnamedFiles);
    EndingTemporarySteps steps(0, unnamedFiles);
    const kavtest::Umask mask(027);
    const QString path = m_files + "/shared.xlsx";
    long group = long(::getegid());
    if (oldMode >= 0) {
        QVERIFY(kavtest::writeFileContent(path, "old"));
        QVERIFY(kavtest::setFileMode(path, oldMode));
        if (otherGroup) {
            group = kavtest::anotherGroup();
            if (group < 0)
                QSKIP("this user is in no group but its own");
            QVERIFY(kavtest::setFileGroup(path, group));
        }
    }
    QString error = "stale";
    QVERIFY(FileUtilities::replaceFile(path, "new", &error));
    QCOMPARE(error, QString());
    QCOMPARE(kavtest::fileContent(path), QByteArray("new"));
    QCOMPARE(kavtest::fileMode(path), oldMode >= 0 ? oldMode : 0640);
    QCOMPARE(kavtest::fileGroup(path), group);
    QCOMPARE(entries(m_files), QStringList{"shared.xlsx"});
    QVERIFY2(steps.steps() > 0, "the write took no step through the seam");
    // Noted while it had a temporary's name, forgotten once it had its own.
    for (const QString &name : entries(m_notes))
        QVERIFY2(name.endsWith(".mark"), qPrintable(name));
}

// A link in the file's place is followed: the file it names is saved, and
// the link stays a link.
void tst_ReplacingFile::linkedFileIsReplacedAndTheLinkKept()
{
    const QString real = m_files + "/real.csv";
    const QString link = m_dir->filePath("link.csv");
    QVERIFY(kavtest::writeFileContent(real, "old"));
    QVERIFY(kavtest::setFileMode(real, 0640));
    QVERIFY(QFile::link(real, link));
    QVERIFY(FileUtilities::replaceFile(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(kavtest::fileContent(real), QByteArray("new"));
    QCOMPARE(kavtest::fileMode(real), 0640);
    QCOMPARE(entries(m_files), QStringList{"real.csv"});
}

// Dropped, or refused where a folder stands in the file's place, the old
// file stays as it was and no temporary is left.
void tst_ReplacingFile::discardedOrFailedWriteKeepsTheOldFile()
{
    const QString path = m_files + "/kept.pdf";
    QVERIFY(kavtest::writeFileContent(path, "old"));
    for (const bool unnamed : {true, false}) {
        EndingTemporarySteps steps(0, unnamed);
        {
            ReplacingFile out(path);
            QString error;
            QVERIFY2(out.open(&error), qPrintable(error));
            QCOMPARE(out.file().write("new"), qint64(3));
            // Gone with it, uncommitted.
        }
        QCOMPARE(kavtest::fileContent(path), QByteArray("old"));
        QCOMPARE(entries(m_files), QStringList{"kept.pdf"});
    }
    const QString folder = m_files + "/folder.pdf";
    QVERIFY(QDir().mkpath(folder));
    QString error;
    QVERIFY(!FileUtilities::replaceFile(folder, "new", &error));
    QCOMPARE(error, ReplacingFile::targetProblem(folder));
    QVERIFY(error.contains("a folder"));
    QCOMPARE(entries(m_files), (QStringList{"folder.pdf", "kept.pdf"}));
}

void tst_ReplacingFile::endedAtEachStepLeavesNothingAfterTheNextStart_data()
{
    QTest::addColumn<bool>("unnamedFiles");
    QTest::addColumn<bool>("replacing");
    for (const bool unnamed : {true, false})
        for (const bool replacing : {true, false})
            QTest::addRow("%s, %s", unnamed ? "files without a name" : "without them",
                          replacing ? "replacing a file" : "a new file")
                << unnamed << replacing;
}

// A save ended before each of its file steps (the program killed): after
// the next start's sweep the place holds the old file as it was or the new
// one with the old mode, nothing else is left beside it, and the notes are
// gone with their mark.
void tst_ReplacingFile::endedAtEachStepLeavesNothingAfterTheNextStart()
{
    QFETCH(bool, unnamedFiles);
    QFETCH(bool, replacing);
    int killed = 0;
    for (int step = 1;; ++step) {
        const QString folder = m_files + QStringLiteral("/step%1").arg(step);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/Settings.xml";
        if (replacing) {
            QVERIFY(kavtest::writeFileContent(path, "old"));
            QVERIFY(kavtest::setFileMode(path, 0640));
        }
        const kavtest::ChildEnd ended = kavtest::runInChild([&] {
            EndingTemporarySteps steps(step, unnamedFiles);
            FileUtilities::replaceFile(path, "new");
        });
        QVERIFY(ended != kavtest::ChildEnd::Failed);
        PendingTemporaries::sweep();
        const QString at = QStringLiteral("ended before step %1").arg(step);
        const QStringList left = entries(folder);
        if (left.isEmpty()) {
            QVERIFY2(!replacing && ended == kavtest::ChildEnd::Killed, qPrintable(at));
        } else {
            QVERIFY2(left == QStringList{"Settings.xml"}, qPrintable(at + ": " + left.join(", ")));
            const QByteArray content = kavtest::fileContent(path);
            QVERIFY2(content == "new" || (replacing && content == "old"), qPrintable(at + ": " + content));
            QCOMPARE(kavtest::fileMode(path), replacing ? 0640 : FileUtilities::newFileMode());
        }
        QVERIFY2(othersNotes(m_notes).isEmpty(), qPrintable(at + ": " + othersNotes(m_notes).join(", ")));
        if (ended == kavtest::ChildEnd::Completed) {
            QVERIFY2(left == QStringList{"Settings.xml"} && kavtest::fileContent(path) == "new", qPrintable(at));
            break;
        }
        ++killed;
    }
    // The mark, the temporary, its note (and its id), the flushes, the
    // name, the rename and the note's removal.
    QVERIFY2(killed >= (unnamedFiles ? 7 : 8), qPrintable(QString::number(killed)));
}

void tst_ReplacingFile::sweepRemovesOnlyWhatAWriterThatIsGoneMade_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<bool>("removed");
    QTest::newRow("as its writer left it") << "" << true << true;
    QTest::newRow("made another file since") << "made anew" << true << false;
    QTest::newRow("a link in its place") << "linked" << true << false;
    QTest::newRow("a folder in its place") << "folder" << true << false;
    QTest::newRow("noted, not yet known, empty") << "" << false << true;
    QTest::newRow("noted, not yet known, written by another") << "written" << false << false;
    QTest::newRow("its note open to others") << "note open" << true << false;
}

// A writer that is gone (its process ended) left a temporary: the next
// start removes it while it is still the file the writer made, and
// nothing that took its name since.
void tst_ReplacingFile::sweepRemovesOnlyWhatAWriterThatIsGoneMade()
{
    QFETCH(QString, since);
    QFETCH(bool, identified);
    QFETCH(bool, removed);
    const QString temporary = PendingTemporaries::temporaryPathFor(m_files + "/export.pdf");
    QVERIFY(PendingTemporaries::isTemporaryName(QFileInfo(temporary).fileName()));
    QCOMPARE(kavtest::runInChild([&] {
                 PendingTemporaries::note(temporary);
                 if (!identified)
                     return;
                 const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
                 struct stat st {};
                 if (fd < 0 || ::fstat(fd, &st) != 0)
                     ::_exit(2);
                 PendingTemporaries::identify(temporary, {quint64(st.st_dev), quint64(st.st_ino)});
                 // Ended before the temporary took its place.
             }),
             kavtest::ChildEnd::Completed);
    if (!identified)
        QVERIFY(kavtest::writeFileContent(temporary, since == "written" ? "the user's" : ""));
    if (since == "made anew") {
        // Made while the old one stands, so it is another inode.
        QVERIFY(kavtest::writeFileContent(m_files + "/another", ""));
        QVERIFY(::rename(QFile::encodeName(m_files + "/another").constData(),
                         QFile::encodeName(temporary).constData()) == 0);
    } else if (since == "linked") {
        QVERIFY(QFile::remove(temporary));
        QVERIFY(kavtest::writeFileContent(m_files + "/target", "the user's"));
        QVERIFY(QFile::link(m_files + "/target", temporary));
    } else if (since == "folder") {
        QVERIFY(QFile::remove(temporary));
        QVERIFY(QDir().mkpath(temporary));
    } else if (since == "note open") {
        // Anyone could have written it.
        for (const QString &name : othersNotes(m_notes)) {
            if (name.endsWith(".note"))
                QVERIFY(kavtest::setFileMode(m_notes + "/" + name, 0666));
        }
    }
    // This process's own notes stay while it runs.
    const QString own = PendingTemporaries::temporaryPathFor(m_files + "/own.pdf");
    QVERIFY(PendingTemporaries::note(own));
    QVERIFY(kavtest::writeFileContent(own, ""));

    const QStringList swept = PendingTemporaries::sweep();
    QCOMPARE(swept, removed ? QStringList{temporary} : QStringList());
    QCOMPARE(QFileInfo::exists(temporary) || QFileInfo(temporary).isSymLink(), !removed);
    QVERIFY(QFileInfo::exists(own));
    if (since == "linked")
        QCOMPARE(kavtest::fileContent(m_files + "/target"), QByteArray("the user's"));
    // The gone writer's note and mark went (unless the note was not the
    // program's to act on); this process's stay.
    QCOMPARE(othersNotes(m_notes).size(), since == "note open" ? 2 : 0);
    QCOMPARE(entries(m_notes).size() - othersNotes(m_notes).size(), 2);
    PendingTemporaries::forget(own);
    QFile::remove(own);
}

// A temporary on a stick that is not plugged in at the next start is
// removed at a later one, once it is there again.
void tst_ReplacingFile::noteOfAFolderNotThereStaysForALaterStart()
{
    const QString stick = m_dir->filePath("stick");
    QVERIFY(QDir().mkpath(stick));
    QString temporary;
    QCOMPARE(kavtest::runInChild([&] {
                 QString made;
                 if (PendingTemporaries::createBeside(stick + "/export.pdf", &made) < 0)
                     ::_exit(2);
                 // Ended before the file could be forgotten.
                 QFile out(QDir(stick).filePath("made.txt"));
                 out.open(QIODevice::WriteOnly);
                 out.write(made.toUtf8());
             }),
             kavtest::ChildEnd::Completed);
    temporary = QString::fromUtf8(kavtest::fileContent(stick + "/made.txt"));
    QVERIFY(QFileInfo::exists(temporary));
    const QString unplugged = m_dir->filePath("unplugged");
    QVERIFY(QDir().rename(stick, unplugged));
    QCOMPARE(PendingTemporaries::sweep(), QStringList());
    QVERIFY(QDir().rename(unplugged, stick));
    QCOMPARE(PendingTemporaries::sweep(), QStringList{temporary});
    QVERIFY(!QFileInfo::exists(temporary));
    QCOMPARE(othersNotes(m_notes), QStringList());
}

void tst_ReplacingFile::noteOfAFolderNotThereAsNotedStaysUntilItIsBack_data()
{
    QTest::addColumn<QString>("meanwhile");
    // A stick not plugged in: the folder it is mounted on, empty.
    QTest::newRow("an empty folder of another device in its place") << "other device";
    QTest::newRow("another folder made in its place") << "made anew";
    QTest::newRow("a link to it in its place") << "link";
}

// A temporary on a stick whose folder, at the next start, is not the one
// noted (the stick not plugged in, its mount point an empty folder of the
// disk; a folder made in its place): its note stays, and the temporary is
// removed at a later start, once the folder is back.
void tst_ReplacingFile::noteOfAFolderNotThereAsNotedStaysUntilItIsBack()
{
    QFETCH(QString, meanwhile);
    const QString another = kavtest::folderOnAnotherDevice(m_dir->path());
    if (meanwhile == "other device" && another.isEmpty())
        QSKIP("no folder on another device than the test's to stand in for a mount point");
    // The stick's top folder, mounted below "media".
    const QString media = m_dir->filePath("media");
    const QString stick = media + "/stick";
    QVERIFY(QDir().mkpath(stick));
    const QString temporary = leftByAWriterThatIsGone(stick);
    QVERIFY(!temporary.isEmpty());
    const QString away = m_dir->filePath("away");
    std::unique_ptr<QTemporaryDir> elsewhere;
    if (meanwhile == "other device") {
        // The path to the folder leads to a folder of another device now.
        elsewhere = std::make_unique<QTemporaryDir>(another + "/kavtest-mount-XXXXXX");
        QVERIFY(elsewhere->isValid());
        QVERIFY(QDir().mkpath(elsewhere->filePath("stick")));
        QVERIFY(QDir().rename(media, away));
        QVERIFY(QFile::link(elsewhere->path(), media));
    } else {
        QVERIFY(QDir().rename(stick, away));
        if (meanwhile == "made anew")
            QVERIFY(QDir().mkpath(stick));
        else if (meanwhile == "link")
            QVERIFY(QFile::link(away, stick));
    }
    const QStringList left = othersNotes(m_notes);
    QVERIFY(!left.isEmpty());
    QCOMPARE(PendingTemporaries::sweep(), QStringList());
    QCOMPARE(othersNotes(m_notes), left);

    if (meanwhile == "other device") {
        QVERIFY(QFile::remove(media));
        QVERIFY(QDir().rename(away, media));
    } else {
        QVERIFY(QFile::remove(stick) || QDir().rmdir(stick));
        QVERIFY(QDir().rename(away, stick));
    }
    QVERIFY(QFileInfo::exists(temporary));
    QCOMPARE(PendingTemporaries::sweep(), QStringList{temporary});
    QVERIFY(!QFileInfo::exists(temporary));
    QCOMPARE(othersNotes(m_notes), QStringList());
}

void tst_ReplacingFile::aStickTellsItsFilesByName_data()
{
    QTest::addColumn<bool>("lastingNumbers");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a stick, which numbers its files anew at each mount") << false << true;
    QTest::newRow("a disk, where a number lasts") << true << false;
}

// A temporary on a stick plugged in again: the stick numbers its folders
// and files anew at each mount, so the next start knows the folder by its
// device and the file by its name, and removes it. On a disk, where a file
// keeps its number, a file of another number under the name is another,
// and a folder of another number another folder: left as it is.
void tst_ReplacingFile::aStickTellsItsFilesByName()
{
    QFETCH(bool, lastingNumbers);
    QFETCH(bool, removed);
    const QString stick = m_dir->filePath("stick");
    QVERIFY(QDir().mkpath(stick + "/study"));
    const QString temporary = leftByAWriterThatIsGone(stick + "/study");
    QVERIFY(!temporary.isEmpty());
    // Plugged in again: the folder and the file under new numbers.
    QVERIFY(QDir().rename(stick + "/study", stick + "/before"));
    QVERIFY(QDir().mkpath(stick + "/study"));
    const QString name = QFileInfo(temporary).fileName();
    QVERIFY(QFile::rename(stick + "/before/" + name, temporary));
    QVERIFY(kavtest::numberedAnew(temporary));

    const HookedTemporarySteps steps(lastingNumbers);
    QCOMPARE(PendingTemporaries::sweep(), removed ? QStringList{temporary} : QStringList());
    QCOMPARE(QFileInfo::exists(temporary), !removed);
    QCOMPARE(othersNotes(m_notes).isEmpty(), removed);
}

// The folder of a noted temporary swapped for a link to another folder
// that holds a file of the same name, after the clean-up looked at the
// temporary and before it removes it: the removal is made in the folder the
// clean-up looked in, and the file the link leads to stays.
void tst_ReplacingFile::aFolderSwappedForALinkBeforeTheRemovalTakesNothingElsewhere()
{
    const QString folder = m_dir->filePath("folder");
    QVERIFY(QDir().mkpath(folder));
    const QString temporary = leftByAWriterThatIsGone(folder);
    QVERIFY(!temporary.isEmpty());
    const QString name = QFileInfo(temporary).fileName();
    const QString other = m_dir->filePath("other");
    QVERIFY(QDir().mkpath(other));
    QVERIFY(kavtest::writeFileContent(other + "/" + name, "the user's"));
    const QString away = m_dir->filePath("away");
    const HookedTemporarySteps steps(true, [&] {
        QVERIFY(QDir().rename(folder, away));
        QVERIFY(QFile::link(other, folder));
    });
    QCOMPARE(PendingTemporaries::sweep(), QStringList{temporary});
    QVERIFY(QFileInfo(folder).isSymLink());
    QCOMPARE(kavtest::fileContent(other + "/" + name), QByteArray("the user's"));
    QVERIFY(!QFileInfo::exists(away + "/" + name));
}

void tst_ReplacingFile::setEndedHalfPlacedIsWholeOrAbsent_data()
{
    QTest::addColumn<int>("placed");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("one of two placed") << 1 << "" << QStringList{"source"};
    QTest::newRow("one of two placed, a file made anew under its name since")
        << 1 << "made anew" << QStringList{"a", "source"};
    QTest::newRow("both placed") << 2 << "" << QStringList{"a", "b"};
    QTest::newRow("both placed, the source made anew since") << 2 << "source anew" << QStringList{"a", "b", "source"};
}

// A writer that is gone left a set of two files, the move of "source",
// with `placed` of them at their names: the next start takes back those
// placed unless both are, and removes the source once both are; only the
// files the writer noted, never one that took a name since.
void tst_ReplacingFile::setEndedHalfPlacedIsWholeOrAbsent()
{
    QFETCH(int, placed);
    QFETCH(QString, since);
    QFETCH(QStringList, left);
    const QString source = m_files + "/source";
    QVERIFY(kavtest::writeFileContent(source, "the user's"));
    QCOMPARE(kavtest::runInChild([&] {
                 QList<PendingTemporaries::Placing> files;
                 for (const QString &name : {"a", "b"}) {
                     QString made;
                     const int fd = PendingTemporaries::createBeside(m_files + "/" + name, &made);
                     if (fd < 0)
                         ::_exit(2);
                     ::close(fd);
                     files.append({made, m_files + "/" + name});
                 }
                 if (PendingTemporaries::noteSet(files, {source}).isEmpty())
                     ::_exit(3);
                 for (int i = 0; i < placed; ++i) {
                     if (::rename(QFile::encodeName(files.at(i).temporary).constData(),
                                  QFile::encodeName(files.at(i).place).constData())
                         != 0)
                         ::_exit(4);
                 }
                 // Ended before the rest, and before the set was forgotten.
             }),
             kavtest::ChildEnd::Completed);
    if (since == "made anew") {
        QVERIFY(QFile::remove(m_files + "/a"));
        QVERIFY(kavtest::writeFileContent(m_files + "/a", "the user's"));
    } else if (since == "source anew") {
        QVERIFY(kavtest::writeFileContent(m_files + "/another", "the user's"));
        QVERIFY(::rename(QFile::encodeName(m_files + "/another").constData(), QFile::encodeName(source).constData())
                == 0);
    }
    PendingTemporaries::sweep();
    QCOMPARE(entries(m_files), left);
    if (since == "made anew")
        QCOMPARE(kavtest::fileContent(m_files + "/a"), QByteArray("the user's"));
    QCOMPARE(othersNotes(m_notes), QStringList());
}

QTEST_MAIN(tst_ReplacingFile)
#include "tst_ReplacingFile.moc"
