#include <QtTest>

#include "ChildProcess.h"
#include "CopyAction.h"
#include "CreateFolderAction.h"
#include "CutAction.h"
#include "Deadline.h"
#include "EndingFileSteps.h"
#include "EndingTemporarySteps.h"
#include "FileItem.h"
#include "FileReplace.h"
#include "FileTransferJob.h"
#include "HeldCopy.h"
#include "HookedTemporarySteps.h"
#include "FilesInUse.h"
#include "FilenameDialog.h"
#include "FolderItem.h"
#include "PasteAction.h"
#include "PendingTemporaries.h"
#include "RecordGroup.h"
#include "RecordingDesktopServices.h"
#include "RecordsFixture.h"
#include "RecordsMenu.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "RenameAction.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "SparseRecord.h"
#include "TemporaryFileSteps.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using recordstest::entries;
using recordstest::writeRecord;

namespace {

// Every kind of side file a record has, the pulse-range files included.
const QStringList kSides{".edf.settings", ".raw.bdf", ".log", ".tdf", "-bp.csv", "-bp.csv.settings"};

QStringList groupFiles(const QString &base)
{
    QStringList files{base + ".edf"};
    for (const QString &side : kSides) {
        if (side != ".edf.settings")
            files.append(base + side);
    }
    files.append(base + ".edf.settings");
    files.sort();
    return files;
}

QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
}

// A folder below base whose path is about 3990 characters long: a file name
// of 250 characters no longer fits below it (the system's paths end at
// 4096), while a short one does.
QString deepFolder(const QString &base)
{
    QString path = base;
    for (int i = 0; path.size() < 3990; ++i)
        path += "/" + QString(qMin(200, 3990 - int(path.size()) - 1), QChar('a' + i));
    return path;
}

// Drops the tree's selected rows on a row, as the view would deliver it.
void dropOn(RecordsTableWidget &table, QTreeWidgetItem *target)
{
    const QPoint at = table.tree->visualItemRect(target).center();
    QMimeData mime;
    mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    table.tree->dropEvent(&drop);
}

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

// The notes of temporaries and of sets of files placed together in the
// folder of the notes, marks left out.
QStringList notesIn(const QString &folder)
{
    return QDir(folder).entryList({"*.note", "*.set"}, QDir::Files | QDir::Hidden);
}

// The names of a folder that are temporaries of the program's.
QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : entries(folder)) {
        if (PendingTemporaries::isTemporaryName(name))
            found.append(name);
    }
    return found;
}

// The folder's files at the moment its window hides.
class SeenAtHide : public QObject
{
public:
    SeenAtHide(QWidget *window, const QString &folder) : m_folder(folder) { window->installEventFilter(this); }
    bool hidden = false;
    QStringList files;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            files = entries(m_folder);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_folder;
};

// The first new file a worker makes waits until it is let go.
class HeldCreation : public TemporaryFileSteps
{
public:
    HeldCreation() : m_before(TemporaryFileSteps::install(this)) {}
    ~HeldCreation() override
    {
        m_resume.release();
        TemporaryFileSteps::install(m_before);
    }
    int createNew(const QString &path) override
    {
        if (QThread::currentThread() != qApp->thread() && !m_held.exchange(true)) {
            m_reached.release();
            m_resume.acquire();
        }
        return TemporaryFileSteps::createNew(path);
    }
    bool reached() { return QTest::qWaitFor([this] { return m_reached.tryAcquire(); }, 20000); }
    void resume() { m_resume.release(); }

private:
    std::atomic<bool> m_held{false};
    QSemaphore m_reached;
    QSemaphore m_resume;
    TemporaryFileSteps *m_before = nullptr;
};

} // namespace

class tst_RecordFileActions : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        root = m_dir->path();
        m_boxes.reset(new ScriptedMessageBoxes);
        m_dialogs.reset(new ScriptedRecordsDialogs);
    }

    void cleanup()
    {
        m_dialogs.reset();
        m_boxes.reset();
    }

    // Rename changes only the leading base name of every file of the group;
    // a record whose base name starts with the renamed one stays as it is.
    void renameRecordGroup()
    {
        QVERIFY(writeRecord(root, "e", kSides, "Ann"));
        QVERIFY(writeRecord(root, "e.x", {".log"}));
        QVERIFY(writeRecord(root, "ex"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QTreeWidgetItem *row = table.findItemByPath(root + "/e.edf");
        dynamic_cast<BaseItem *>(row)->setChecked(true);

        QStringList filesWhenReleased;
        QStringList released;
        connect(&table, &RecordsTableWidget::releaseFiles, this, [&](const QStringList &paths) {
            released = paths;
            filesWhenReleased = entries(root);
        });
        m_dialogs->onDialog = ScriptedRecordsDialogs::typeName("x");
        RenameAction(row, &table).trigger();

        QStringList expected = groupFiles("x") + QStringList{"e.x.edf", "e.x.edf.settings", "e.x.log", "ex.edf",
                                                             "ex.edf.settings"};
        expected.sort();
        QCOMPARE(entries(root), expected);
        QCOMPARE(released, QStringList{root + "/e.edf"});
        QVERIFY(filesWhenReleased.contains("e.edf.settings"));
        QCOMPARE(row->text(0), QString("x"));
        QCOMPARE(row->text(1), QString("Ann"));
        QCOMPARE(row->data(0, Qt::UserRole).toString(), QString("x.edf"));
        QVERIFY(table.checkedRecords.isEmpty());
        QVERIFY(m_boxes->shown().isEmpty());
    }

    void renameFolder()
    {
        QVERIFY(writeRecord(root + "/old", "r"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QTreeWidgetItem *row = table.findItemByPath(root + "/old");
        m_dialogs->onDialog = ScriptedRecordsDialogs::typeName("new");
        RenameAction(row, &table).trigger();
        QCOMPARE(entries(root), QStringList{"new/"});
        QCOMPARE(table.findItemByPath(root + "/new/r.edf")->text(0), QString("r"));
    }

    // A record a running recording writes stays where its writer writes:
    // every action that would move, rename or remove it, or the folder it
    // is in, is refused with the file named, and nothing changes on disk.
    void recordBeingRecordedStaysInPlace_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("row");
        for (const QString &action : {"rename", "cut and paste", "remove"})
            for (const QString &row : {"f/r.edf", "f"})
                QTest::addRow("%s %s", qPrintable(action), qPrintable(row)) << action << row;
    }

    void recordBeingRecordedStaysInPlace()
    {
        QFETCH(QString, action);
        QFETCH(QString, row);
        QVERIFY(writeRecord(root + "/f", "r", {".log"}));
        QVERIFY(QDir(root).mkdir("target"));
        const QString edf = root + "/f/r.edf";
        FilesInUse::hold({edf, root + "/f/r.log"});
        const auto release = qScopeGuard([&] { FilesInUse::release({edf, root + "/f/r.log"}); });
        const QStringList before = entries(root + "/f");
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QTreeWidgetItem *item = table.findItemByPath(root + "/" + row);
        QVERIFY(item);
        if (action == "rename") {
            m_dialogs->onDialog = ScriptedRecordsDialogs::typeName("x");
            RenameAction(item, &table).trigger();
        } else if (action == "cut and paste") {
            CutAction({item}, &table).trigger();
            PasteAction(table.findItemByPath(root + "/target"), &table).trigger();
        } else {
            m_boxes->pressButton(0);
            table.removeSelected({item});
        }
        QCOMPARE(entries(root + "/f"), before);
        QCOMPARE(entries(root + "/target"), QStringList());
        QVERIFY(!m_boxes->shown().isEmpty());
        const QString told = m_boxes->last().text;
        QVERIFY2(told.contains(QDir::toNativeSeparators(root + "/f/r.")) && told.contains("is being recorded"), qPrintable(told));
        QVERIFY(table.findItemByPath(edf));
    }

    // The name dialog refuses, warns and stays open; nothing is renamed.
    void nameDialogRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty") << "" << "Название папки не может быть пустым";
        QTest::newRow("blanks") << "   " << "Недопустимое имя";
        QTest::newRow("dot") << "." << "Недопустимое имя";
        QTest::newRow("dot dot") << ".." << "Недопустимое имя";
        QTest::newRow("separator") << "../x" << "Недопустимое имя";
        QTest::newRow("backslash") << "a\\b" << "Недопустимое имя";
        QTest::newRow("other record") << "b" << "Папка с таким именем уже существует";
    }

    void nameDialogRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QVERIFY(writeRecord(root, "a"));
        QVERIFY(writeRecord(root, "b"));
        const QStringList before = entries(root);
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QTreeWidgetItem *row = table.findItemByPath(root + "/a.edf");
        m_dialogs->onDialog = ScriptedRecordsDialogs::typeName(name);
        RenameAction(row, &table).trigger();
        QCOMPARE(m_boxes->last().title, warning);
        QCOMPARE(entries(root), before);
        QCOMPARE(row->text(0), QString("a"));
    }

    // A rename that fails after the first files were renamed puts them back
    // and says why; the row keeps its name.
    void renameFailingHalfWayIsUndone()
    {
        const QString longSide = "." + QString(240, 'l');
        QVERIFY(writeRecord(root, "r", {".log", longSide}));
        const QStringList before = entries(root);
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QTreeWidgetItem *row = table.findItemByPath(root + "/r.edf");
        m_dialogs->onDialog = ScriptedRecordsDialogs::typeName(QString(30, 'n'));
        RenameAction(row, &table).trigger();
        QCOMPARE(entries(root), before);
        QCOMPARE(row->text(0), QString("r"));
        QCOMPARE(m_boxes->shown().size(), 1);
        QVERIFY2(m_boxes->last().text.contains("r" + longSide), qPrintable(m_boxes->last().text));
    }

    void copyNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first copy") << QStringList{"rec.edf"} << "rec" << "rec (1)";
        QTest::newRow("next free number") << QStringList{"rec.edf", "rec (1).edf"} << "rec" << "rec (2)";
        QTest::newRow("copy of a copy") << QStringList{"rec (1).edf"} << "rec (1)" << "rec (1) (1)";
        QTest::newRow("a side file holds the name")
            << QStringList{"rec.edf", "rec (1).log"} << "rec" << "rec (2)";
        QTest::newRow("pulse-range file holds the name")
            << QStringList{"rec.edf", "rec (1)-bp.csv"} << "rec" << "rec (2)";
    }

    void copyNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        for (const QString &name : existing)
            QVERIFY(recordstest::touch(root + "/" + name));
        QCOMPARE(CopyAction::freeCopyName(base, "edf", QDir(root)), expected);
    }

    // A copy takes the whole group under the new base name and shows a row
    // that reads the copied settings file.
    void copyRecordGroup()
    {
        QVERIFY(writeRecord(root, "rec", kSides, "Ann", "rest", recordstest::numberedSegments("S", 2)));
        QVERIFY(writeRecord(root, "rec (1)"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        CopyAction(table.findItemByPath(root + "/rec.edf"), &table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));

        QStringList expected = groupFiles("rec") + groupFiles("rec (2)")
                               + QStringList{"rec (1).edf", "rec (1).edf.settings"};
        expected.sort();
        QCOMPARE(entries(root), expected);
        QTreeWidgetItem *copy = table.findItemByPath(root + "/rec (2).edf");
        QVERIFY(dynamic_cast<FileItem *>(copy));
        QCOMPARE(copy->text(1), QString("Ann"));
        QCOMPARE(copy->childCount(), 2);
        QVERIFY(RecordsTableWidget::hasCheckBox(copy));
    }

    // A second copy of a record while the first is still being written,
    // its files not yet under their names: the name the first takes counts
    // as taken, so the second takes the next, and both end whole.
    void copyWhileACopyIsWrittenTakesTheNextName()
    {
        QVERIFY(writeRecord(root, "rec", {".log"}, "Ann"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        {
            recordstest::HeldCopy held;
            CopyAction(table.findItemByPath(root + "/rec.edf"), &table).trigger();
            QVERIFY(held.reached());
            QVERIFY(!QFileInfo::exists(root + "/rec (1).edf"));
            CopyAction(table.findItemByPath(root + "/rec.edf"), &table).trigger();
            held.resume();
            QVERIFY(recordstest::waitForTransfers(table));
        }
        QCOMPARE(m_boxes->shown().size(), 0);
        QStringList expected{"rec.edf", "rec.edf.settings", "rec.log"};
        for (const QString &copy : {"rec (1)", "rec (2)"}) {
            expected << copy + ".edf" << copy + ".edf.settings" << copy + ".log";
            QCOMPARE(kavtest::fileContent(root + "/" + copy + ".edf"), kavtest::fileContent(root + "/rec.edf"));
            QVERIFY(dynamic_cast<FileItem *>(table.findItemByPath(root + "/" + copy + ".edf")));
        }
        expected.sort();
        QCOMPARE(entries(root), expected);
    }

    // A copy of a long record, and a move of it to another file system
    // (a copy, then the record removed), run on a worker: the window goes
    // on meanwhile and shows the progress window naming the record, the
    // copy's files take their names only once all are whole, and the row
    // follows then. Cancel, or the table going as the program ends while
    // the copy runs, leaves no file of the copy and the record as it was.
    void copyAndMoveRunOnAWorker_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("end");
        for (const QString &action : {"copy", "move"})
            for (const QString &end : {"completes", "Cancel", "table goes"})
                QTest::addRow("%s, %s", qPrintable(action), qPrintable(end)) << action << end;
    }

    void copyAndMoveRunOnAWorker()
    {
        QFETCH(QString, action);
        QFETCH(QString, end);
        const bool moving = action == "move";
        const QString folder = root + "/f";
        const QString target = root + "/t";
        QVERIFY(writeRecord(folder, "rec", {".log"}, "Ann"));
        // Two hours at 1000 Hz: 14 MB, copied a megabyte at a time.
        QVERIFY(recordstest::writeSparseRecord(folder + "/rec.edf", 1000, 2 * 3600, 60));
        QVERIFY(QDir().mkpath(target));
        const QByteArray signal = kavtest::fileContent(folder + "/rec.edf");
        const QStringList before = entries(folder);
        // The target folder as another file system: the record's renames
        // into it are refused as the system refuses them there.
        if (moving)
            FileReplace::setRenameForTests([folder](const QString &from, const QString &) {
                return from.startsWith(folder + "/") ? EXDEV : 0;
            });
        const auto renames = qScopeGuard([] { FileReplace::setRenameForTests(nullptr); });
        // Where the program notes its temporaries for the next start.
        const QTemporaryDir notes;
        PendingTemporaries::setFolder(notes.path());
        const auto noted = qScopeGuard([] { PendingTemporaries::setFolder(QString()); });
        recordstest::HeldCopy held;

        auto table = std::make_unique<RecordsTableWidget>();
        table->setRecordsFolder(root);
        QTreeWidgetItem *row = table->findItemByPath(folder + "/rec.edf");
        if (moving) {
            CutAction({row}, table.get()).trigger();
            PasteAction(table->findItemByPath(target), table.get()).trigger();
        } else {
            CopyAction(row, table.get()).trigger();
        }
        const QString copyFolder = moving ? target : folder;
        const QString copy = copyFolder + (moving ? "/rec.edf" : "/rec (1).edf");
        // The action returned with the copy under way.
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(held.reached());
        auto *job = table->findChild<FileTransferJob *>();
        QVERIFY(job);
        QVERIFY(QTest::qWaitFor([job] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
        QVERIFY2(job->progressWindow()->labelText().contains("rec.edf"), qPrintable(job->progressWindow()->labelText()));
        // A part of the copy is written, under a name of its own.
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(entries(copyFolder) != (moving ? QStringList() : before));
        // While it runs, the record cannot be renamed away from under it.
        m_dialogs->onDialog = ScriptedRecordsDialogs::typeName("renamed");
        RenameAction(table->findItemByPath(folder + "/rec.edf"), table.get()).trigger();
        QVERIFY(!m_boxes->shown().isEmpty());
        QVERIFY2(m_boxes->last().text.contains("is being copied"), qPrintable(m_boxes->last().text));
        for (const QString &name : before)
            QVERIFY2(QFileInfo::exists(folder + "/" + name), qPrintable(name));
        QVERIFY(!QFileInfo::exists(folder + "/renamed.edf"));
        const qsizetype boxes = m_boxes->shown().size();

        if (end == "completes") {
            held.resume();
            QVERIFY(recordstest::waitForTransfers(*table));
            QCOMPARE(m_boxes->shown().size(), boxes);
            QCOMPARE(kavtest::fileContent(copy), signal);
            QVERIFY(QFileInfo::exists(copy + ".settings"));
            QCOMPARE(QFileInfo::exists(folder + "/rec.edf"), !moving);
            QStringList copied = moving ? before : QStringList{"rec (1).edf", "rec (1).edf.settings", "rec (1).log"};
            if (!moving)
                copied += before;
            copied.sort();
            QCOMPARE(entries(copyFolder), copied);
            QTreeWidgetItem *copyRow = table->findItemByPath(copy);
            QVERIFY(dynamic_cast<FileItem *>(copyRow));
            QCOMPARE(RecordsTableWidget::itemPath(copyRow), copy);
            QCOMPARE(copyRow->text(1), QString("Ann"));
            // The copies placed are no temporaries for the next start.
            QCOMPARE(QDir(notes.path()).entryList({"*.note"}, QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        if (end == "Cancel") {
            auto *cancel = job->progressWindow()->findChild<QPushButton *>();
            QVERIFY(cancel);
            cancel->click();
            held.resume();
            QVERIFY(recordstest::waitForTransfers(*table));
        } else {
            table.reset();
        }
        QCOMPARE(m_boxes->shown().size(), boxes);
        QCOMPARE(entries(folder), before);
        QCOMPARE(entries(target), QStringList());
        QCOMPARE(kavtest::fileContent(folder + "/rec.edf"), signal);
        if (table) {
            QCOMPARE(RecordsTableWidget::itemPath(table->findItemByPath(folder + "/rec.edf")), folder + "/rec.edf");
            QCOMPARE(childTexts(table->findItemByPath(target)), QStringList());
        }
        // Let go: the record can be renamed now.
        QVERIFY(FilesInUse::heldAt(folder).isEmpty());
    }

    // A record that is a link to a FIFO is never opened by its copy, which
    // would wait for a writer for ever, and the program's end with it: the
    // copy is refused, naming the file and what it is, and leaves nothing.
    void copyOfARecordThatIsAFifo()
    {
        const QString fifo = m_dir->path() + "/pipe";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, root + "/rec.edf"));
        const QStringList before = entries(root);
        {
            kavtest::Deadline deadline(20000, "copying a record that is a FIFO");
            RecordsTableWidget table;
            table.setRecordsFolder(root);
            CopyAction(table.findItemByPath(root + "/rec.edf"), &table).trigger();
            QVERIFY(recordstest::waitForTransfers(table));
        }
        QCOMPARE(entries(root), before);
        QCOMPARE(m_boxes->shown().size(), 1);
        QVERIFY2(m_boxes->last().text.contains(root + "/rec.edf") && m_boxes->last().text.contains("a FIFO"),
                 qPrintable(m_boxes->last().text));
    }


    // A copy of a record, and its move to another file system, ended before
    // each of its file steps (the program killed), as where the file system
    // makes no links and no files without a name (a FAT or exFAT stick);
    // then the next start's clean-up: the copy's files all there or none, no
    // temporary, and the record whole in one place: where it was, or, once
    // the copy is whole, where it went. A move onto the top folder of a
    // stick is cleaned up by the first start with the stick plugged in
    // again, its files numbered anew as its file system numbers them at each
    // mount: a start before, with the stick away and the empty folder it is
    // mounted on in its place, leaves everything as it is, the notes too.
    void copyOrMoveEndedAtEachStepIsWholeOrAbsent_data()
    {
        QTest::addColumn<bool>("moving");
        QTest::addColumn<bool>("withoutLinks");
        QTest::addColumn<bool>("ontoAStick");
        for (const bool moving : {false, true})
            for (const bool withoutLinks : {false, true})
                QTest::addRow("%s%s", moving ? "move" : "copy", withoutLinks ? ", without links" : "")
                    << moving << withoutLinks << false;
        QTest::newRow("move onto a stick, away at the next start") << true << true << true;
    }

    void copyOrMoveEndedAtEachStepIsWholeOrAbsent()
    {
        QFETCH(bool, moving);
        QFETCH(bool, withoutLinks);
        QFETCH(bool, ontoAStick);
        const QString another = kavtest::folderOnAnotherDevice(root);
        if (ontoAStick && another.isEmpty())
            QSKIP("no folder on another device than the test's to stand in for a mount point");
        const QTemporaryDir notes;
        PendingTemporaries::setFolder(notes.path());
        const auto noted = qScopeGuard([] { PendingTemporaries::setFolder(QString()); });
        int killed = 0;
        for (int step = 1;; ++step) {
            const QString at = QStringLiteral("ended before step %1").arg(step);
            const QString folder = root + QStringLiteral("/s%1/f").arg(step);
            // A stick's top folder, mounted below "media".
            const QString media = root + QStringLiteral("/s%1/media").arg(step);
            const QString target = ontoAStick ? media + "/stick"
                                   : moving   ? root + QStringLiteral("/s%1/t").arg(step)
                                              : folder;
            QVERIFY(writeRecord(folder, "D", {".log", "-bp.csv"}, "Ann"));
            QVERIFY(kavtest::writeFileContent(folder + "/D.log", QByteArray(300000, 'l')));
            QVERIFY(QDir().mkpath(target));
            const QStringList before = entries(folder);
            QHash<QString, QByteArray> contents;
            for (const QString &name : before)
                contents.insert(name, kavtest::fileContent(folder + "/" + name));
            RecordGroup::Transfer transfer;
            QString error;
            const RecordGroup group(folder + "/D.edf");
            QVERIFY2(moving ? group.planMove(target, &transfer, &error) : group.planCopy("D (1)", &transfer, &error),
                     qPrintable(error));
            QCOMPARE(transfer.targets.size(), 4);
            const kavtest::ChildEnd end = kavtest::runInChild([&] {
                if (withoutLinks && !recordstest::forbidLinksAndUnnamedFiles())
                    ::_exit(3);
                EndingTemporarySteps steps(step, !withoutLinks);
                QString why;
                const bool done = moving ? RecordGroup::moveFiles(transfer, {}, &why)
                                         : RecordGroup::copyFiles(transfer, {}, false, &why);
                if (!done)
                    ::_exit(4);
            });
            if (end == kavtest::ChildEnd::Failed && withoutLinks && step == 1)
                QSKIP("a file system without links cannot be simulated here");
            QVERIFY2(end != kavtest::ChildEnd::Failed, qPrintable(at));
            std::optional<HookedTemporarySteps> stick;
            if (ontoAStick) {
                stick.emplace(false);
                const QStringList onTheStick = entries(target);
                const QStringList onTheDisk = entries(folder);
                const QStringList left = notesIn(notes.path());
                {
                    const QTemporaryDir mountPoint(another + "/kavtest-mount-XXXXXX");
                    QVERIFY(mountPoint.isValid() && QDir().mkpath(mountPoint.filePath("stick")));
                    QVERIFY(QDir().rename(media, media + "-away"));
                    QVERIFY(QFile::link(mountPoint.path(), media));
                    PendingTemporaries::sweep();
                    QCOMPARE(entries(mountPoint.filePath("stick")), QStringList());
                    QVERIFY(QFile::remove(media));
                    QVERIFY(QDir().rename(media + "-away", media));
                }
                QVERIFY2(entries(target) == onTheStick, qPrintable(at + ": " + entries(target).join(", ")));
                QVERIFY2(entries(folder) == onTheDisk, qPrintable(at + ": " + entries(folder).join(", ")));
                QVERIFY2(notesIn(notes.path()) == left, qPrintable(at + ": " + notesIn(notes.path()).join(", ")));
                for (const QString &name : entries(target))
                    QVERIFY(kavtest::numberedAnew(target + "/" + name));
            }
            PendingTemporaries::sweep();
            stick.reset();

            QCOMPARE(temporariesIn(target), QStringList());
            QCOMPARE(temporariesIn(folder), QStringList());
            int placed = 0;
            for (const QString &copy : std::as_const(transfer.targets))
                placed += QFileInfo::exists(copy) ? 1 : 0;
            QVERIFY2(placed == 0 || placed == transfer.targets.size(),
                     qPrintable(at + ": " + entries(target).join(", ")));
            const bool whole = placed == transfer.targets.size();
            for (int i = 0; i < transfer.targets.size(); ++i) {
                if (whole)
                    QCOMPARE(kavtest::fileContent(transfer.targets.at(i)),
                             contents.value(QFileInfo(transfer.sources.at(i)).fileName()));
            }
            // The sources: whole, but for a move whose copy is whole.
            QStringList left = before;
            if (moving && whole)
                left.clear();
            if (!moving && whole) {
                for (const QString &copy : std::as_const(transfer.targets))
                    left.append(QFileInfo(copy).fileName());
            }
            left.sort();
            QStringList found = entries(folder);
            found.sort();
            QVERIFY2(found == left, qPrintable(at + ": " + found.join(", ")));
            if (!moving || !whole) {
                for (const QString &name : before)
                    QCOMPARE(kavtest::fileContent(folder + "/" + name), contents.value(name));
            }
            QVERIFY2(notesIn(notes.path()).isEmpty(), qPrintable(at + ": " + notesIn(notes.path()).join(", ")));
            if (end == kavtest::ChildEnd::Completed) {
                QVERIFY(whole);
                break;
            }
            ++killed;
        }
        QVERIFY2(killed >= 10, qPrintable(QString::number(killed)));
    }

    // A copy stopped by Cancel, or by the program's end (a signal closes
    // the window), after its first file is whole: the window goes only once
    // nothing of the copy is left, and no note of its files stays for the
    // next start.
    void copyStoppedAfterItsFirstFileLeavesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("the program ends") << false;
    }

    void copyStoppedAfterItsFirstFileLeavesNothing()
    {
        QFETCH(bool, cancel);
        const QString folder = root + "/f";
        QVERIFY(writeRecord(folder, "rec", {".log"}, "Ann"));
        QVERIFY(recordstest::writeSparseRecord(folder + "/rec.edf", 1000, 2 * 3600, 60));
        const QStringList before = entries(folder);
        const QTemporaryDir notes;
        PendingTemporaries::setFolder(notes.path());
        const auto noted = qScopeGuard([] { PendingTemporaries::setFolder(QString()); });
        const qint64 first = QFileInfo(folder + "/rec.edf").size();
        QSemaphore reached;
        QSemaphore resume;
        std::atomic<bool> held{false};
        // Held in the second file, the first whole beside it.
        FileTransferJob::setStepHook([&](qint64 done, qint64, const std::function<bool()> &stopped) {
            if (done <= first || held.exchange(true))
                return;
            reached.release();
            while (!resume.tryAcquire(1, 10) && !stopped()) {
            }
        });
        const auto unhooked = qScopeGuard([] { FileTransferJob::setStepHook(nullptr); });

        auto table = std::make_unique<RecordsTableWidget>();
        table->setRecordsFolder(root);
        CopyAction(table->findItemByPath(folder + "/rec.edf"), table.get()).trigger();
        QVERIFY(QTest::qWaitFor([&reached] { return reached.tryAcquire(); }, 20000));
        QCOMPARE(temporariesIn(folder).size(), 2);
        if (cancel) {
            auto *job = table->findChild<FileTransferJob *>();
            QVERIFY(job);
            QVERIFY(QTest::qWaitFor([job] { return job->progressWindow() && job->progressWindow()->isVisible(); },
                                    20000));
            SeenAtHide seen(job->progressWindow(), folder);
            auto *button = job->progressWindow()->findChild<QPushButton *>();
            QVERIFY(button);
            button->click();
            // Up while the copy takes away what it made.
            QVERIFY(job->progressWindow()->isVisible());
            QVERIFY(!button->isEnabled());
            resume.release();
            QVERIFY(recordstest::waitForTransfers(*table));
            QVERIFY(seen.hidden);
            QCOMPARE(seen.files, before);
        } else {
            table.reset();
        }
        QCOMPARE(entries(folder), before);
        QCOMPARE(notesIn(notes.path()), QStringList());
        QCOMPARE(m_boxes->shown().size(), 0);
    }

    // The copy's progress window tells the size of the whole copy from its
    // first showing, also while the disk keeps the copy's first file waiting.
    void copyProgressShowsTheSizeAtOnce()
    {
        const QString folder = root + "/f";
        QVERIFY(writeRecord(folder, "rec", {".log"}, "Ann"));
        QVERIFY(recordstest::writeSparseRecord(folder + "/rec.edf", 1000, 2 * 3600, 60));
        qint64 total = 0;
        for (const QString &name : entries(folder))
            total += QFileInfo(folder + "/" + name).size();
        const QString size = QString::number(total / (1024.0 * 1024.0), 'f', 0);
        QVERIFY(size != "0");
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        // Let go before the table, which waits for the copy as it goes.
        HeldCreation creation;
        CopyAction(table.findItemByPath(folder + "/rec.edf"), &table).trigger();
        QVERIFY(creation.reached());
        auto *job = table.findChild<FileTransferJob *>();
        QVERIFY(job);
        QVERIFY(QTest::qWaitFor([job] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
        const QString label = job->progressWindow()->labelText();
        QVERIFY2(label.endsWith("0 of " + size + " MB"), qPrintable(label));
        creation.resume();
        QVERIFY(recordstest::waitForTransfers(table));
        QVERIFY(QFileInfo::exists(folder + "/rec (1).edf"));
    }

    // A file that takes a name of the copy while it runs is never replaced:
    // the copy fails, naming it, and leaves nothing of its own.
    void copyNeverReplacesAFileThatCameMeanwhile()
    {
        QVERIFY(writeRecord(root, "rec", {".log"}, "Ann"));
        const QStringList before = entries(root);
        RecordGroup::Transfer transfer;
        QString error;
        QVERIFY(RecordGroup(root + "/rec.edf").planCopy("rec (1)", &transfer, &error));
        const QString planted = root + "/rec (1).log";
        bool once = false;
        const auto progress = [&](qint64, qint64) {
            if (!std::exchange(once, true))
                kavtest::writeFileContent(planted, "came meanwhile");
            return true;
        };
        QVERIFY(!RecordGroup::copyFiles(transfer, progress, false, &error));
        QVERIFY2(error.contains(planted), qPrintable(error));
        QCOMPARE(kavtest::fileContent(planted), QByteArray("came meanwhile"));
        QStringList left = before + QStringList{"rec (1).log"};
        left.sort();
        QStringList found = entries(root);
        found.sort();
        QCOMPARE(found, left);
    }

    // A FIFO put in the place of a record's file after the copy looked at
    // it is refused as it is opened, not waited on for ever, and nothing of
    // the copy is left.
    void copyRefusesAFifoSwappedInAfterTheLook()
    {
        QVERIFY(writeRecord(root, "rec", {".log"}, "Ann"));
        const QString swapped = root + "/rec.edf.settings";
        const QStringList before = entries(root);
        RecordGroup::Transfer transfer;
        QString error;
        QVERIFY(RecordGroup(root + "/rec.edf").planCopy("rec (1)", &transfer, &error));
        FileReplace::setBeforeOpenForTests([swapped](const QString &source) {
            if (source == swapped && QFile::remove(swapped))
                ::mkfifo(QFile::encodeName(swapped).constData(), 0600);
        });
        const auto unhooked = qScopeGuard([] { FileReplace::setBeforeOpenForTests(nullptr); });
        {
            kavtest::Deadline deadline(20000, "copying a record whose file became a FIFO");
            QVERIFY(!RecordGroup::copyFiles(transfer, {}, false, &error));
        }
        QVERIFY2(error.contains(swapped) && error.contains("not a regular file"), qPrintable(error));
        // The FIFO among them, which entries() passes over.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 before);
    }

    // Removal asks with the right words and names, then moves every group
    // and folder to the trash.
    void removeToTrash_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one record") << QStringList{"r.edf"} << "Move this record to trash?" << QStringList{"r"};
        QTest::newRow("two records of one name in two folders")
            << QStringList{"r.edf", "f/r.edf"} << "Move these records to trash?" << QStringList{"r", "r"};
        QTest::newRow("one folder of a one-letter name")
            << QStringList{"f"} << "Move this folder to trash?" << QStringList{"f"};
        QTest::newRow("two folders") << QStringList{"f", "g"} << "Move these folders to trash?" << QStringList{"f", "g"};
        QTest::newRow("folder with its record and another record")
            << QStringList{"f", "f/r.edf", "r.edf"} << "Move these files and folders to trash?" << QStringList{"f", "r"};
    }

    void removeToTrash()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, question);
        QFETCH(QStringList, names);
        // Through CTest every test has a trash of its own; without one the
        // trash of whoever runs the test (or none) would be used.
        if (qEnvironmentVariable("XDG_DATA_HOME").isEmpty())
            QSKIP("needs the test's own XDG_DATA_HOME: run it through CTest");
        QVERIFY(writeRecord(root, "r", kSides));
        QVERIFY(writeRecord(root + "/f", "r", {".log"}));
        QVERIFY(writeRecord(root + "/g", "s"));
        QVERIFY(writeRecord(root, "keep", {".log"}));
        QDir(trashFolder() + "/..").removeRecursively();
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QList<QTreeWidgetItem *> rows;
        for (const QString &path : selected)
            rows.append(table.findItemByPath(root + "/" + path));

        m_boxes->pressButton(0);
        table.removeSelected(rows);
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->last().title, QString("Remove records"));
        QCOMPARE(m_boxes->last().text, question + "\r\n\r\n" + names.join("\r\n"));

        for (const QString &path : selected) {
            QVERIFY2(!QFileInfo::exists(root + "/" + path), qPrintable(path));
            QCOMPARE(table.findItemByPath(root + "/" + path), table.findItemByPath(QFileInfo(root + "/" + path).path()));
        }
        if (selected.contains("r.edf")) {
            // The whole group, pulse-range files included, and nothing else.
            for (const QString &file : groupFiles("r"))
                QVERIFY2(!QFileInfo::exists(root + "/" + file), qPrintable(file));
            const QString trashed = entries(trashFolder()).join(',');
            QVERIFY2(trashed.contains("r-bp.csv"), qPrintable(trashed));
            QVERIFY2(trashed.contains("r.tdf"), qPrintable(trashed));
        }
        QVERIFY(QFileInfo::exists(root + "/keep.log"));
        QVERIFY(m_boxes->shown().size() == 1);
    }

    // An account without a data folder (~/.local/share) yet: the trash is
    // made there, and nothing lands in the working folder. Where no trash
    // can be made, the removal fails with the file and the reason, and the
    // record and the folder stay.
    void removeWithoutDataFolder_data()
    {
        QTest::addColumn<bool>("trashPossible");
        QTest::newRow("no .local/share") << true;
        QTest::newRow(".local is a file") << false;
    }

    void removeWithoutDataFolder()
    {
        QFETCH(bool, trashPossible);
        const QString home = m_dir->path() + "/home";
        const QString work = m_dir->path() + "/work";
        const QString records = m_dir->path() + "/records";
        QVERIFY(QDir().mkpath(work));
        QVERIFY(QDir().mkpath(home));
        if (!trashPossible)
            QVERIFY(recordstest::touch(home + "/.local"));
        QVERIFY(writeRecord(records, "r", kSides));
        QVERIFY(writeRecord(records + "/f", "s"));
        const QStringList before = entries(records);
        const recordstest::FreshAccount account(home, work);

        RecordsTableWidget table;
        table.setRecordsFolder(records);
        m_boxes->pressButton(0);
        table.removeSelected({table.findItemByPath(records + "/r.edf"), table.findItemByPath(records + "/f")});

        QCOMPARE(entries(work), QStringList());
        if (trashPossible) {
            QCOMPARE(entries(records), QStringList());
            QStringList trashed = groupFiles("r") + QStringList{"f/"};
            trashed.sort();
            QCOMPARE(entries(home + "/.local/share/Trash/files"), trashed);
            // The trash is the user's alone.
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(QFileInfo(home + "/.local/share/Trash").permissions() & others, QFile::Permissions());
            QCOMPARE(m_boxes->shown().size(), 1); // the question only
            return;
        }
        QCOMPARE(entries(records), before);
        QCOMPARE(m_boxes->shown().size(), 2);
        const QString report = m_boxes->last().text;
        QVERIFY2(report.contains(QDir::toNativeSeparators(records + "/r")), qPrintable(report));
        QVERIFY2(report.contains(QDir::toNativeSeparators(records + "/f")), qPrintable(report));
        QVERIFY2(report.contains(home + "/.local/share/Trash"), qPrintable(report));
        QVERIFY(dynamic_cast<FileItem *>(table.findItemByPath(records + "/r.edf")));
        QVERIFY(dynamic_cast<FolderItem *>(table.findItemByPath(records + "/f")));
    }

    void removeAnsweredNoKeepsEverything()
    {
        QVERIFY(writeRecord(root, "r", kSides));
        const QStringList before = entries(root);
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_boxes->pressButton(1);
        table.removeSelected({table.findItemByPath(root + "/r.edf")});
        QCOMPARE(entries(root), before);
        QVERIFY(dynamic_cast<FileItem *>(table.findItemByPath(root + "/r.edf")));
    }

    // The clipboard holds paths: a refresh between cut and paste loses
    // nothing and leaves no dangling row.
    void cutRefreshPaste()
    {
        QVERIFY(writeRecord(root, "r", kSides));
        QVERIFY(QDir(root).mkdir("target"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QTreeWidgetItem *row = table.findItemByPath(root + "/r.edf");
        row->setSelected(true);
        row->child(0)->setSelected(true); // a segment of it: the record goes once
        CutAction(table.tree->selectedItems(), &table).trigger();
        QCOMPARE(table.clipboard, QStringList{root + "/r.edf"});

        table.refresh();
        QSignalSpy released(&table, &RecordsTableWidget::releaseFiles);
        PasteAction(table.findItemByPath(root + "/target"), &table).trigger();

        QCOMPARE(entries(root + "/target"), groupFiles("r"));
        QCOMPARE(entries(root), QStringList{"target/"});
        QVERIFY(dynamic_cast<FileItem *>(table.findItemByPath(root + "/target/r.edf")));
        QCOMPARE(childTexts(table.rootItem), QStringList{"target"});
        QVERIFY(table.clipboard.isEmpty());
        QCOMPARE(released.count(), 1);
        QVERIFY(m_boxes->shown().isEmpty());
    }

    void cutFolderWithItsRecordPastesOnRecordRow()
    {
        QVERIFY(writeRecord(root + "/f", "r"));
        QVERIFY(writeRecord(root + "/f/deeper", "d"));
        QVERIFY(writeRecord(root + "/t", "s"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QTreeWidgetItem *folder = table.findItemByPath(root + "/f");
        folder->setSelected(true);
        folder->child(0)->setSelected(true);
        table.findItemByPath(root + "/f/deeper/d.edf")->setSelected(true);
        CutAction(table.tree->selectedItems(), &table).trigger();
        QCOMPARE(table.clipboard, QStringList{root + "/f"});
        // Pasting on a record row pastes into its folder.
        PasteAction(table.findItemByPath(root + "/t/s.edf"), &table).trigger();
        QCOMPARE(entries(root + "/t"), (QStringList{"f/", "s.edf", "s.edf.settings"}));
        QCOMPARE(RecordsTableWidget::itemPath(table.findItemByPath(root + "/t/f/r.edf")), root + "/t/f/r.edf");
        QCOMPARE(RecordsTableWidget::itemPath(table.findItemByPath(root + "/t/f/deeper/d.edf")),
                 root + "/t/f/deeper/d.edf");
        QVERIFY(m_boxes->shown().isEmpty());
    }

    void pasteOfVanishedRecordIsReported()
    {
        QVERIFY(writeRecord(root, "r"));
        QVERIFY(QDir(root).mkdir("t"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        table.findItemByPath(root + "/r.edf")->setSelected(true);
        CutAction(table.tree->selectedItems(), &table).trigger();
        QVERIFY(QFile::remove(root + "/r.edf"));
        QVERIFY(QFile::remove(root + "/r.edf.settings"));
        table.refresh();
        PasteAction(table.findItemByPath(root + "/t"), &table).trigger();
        QCOMPARE(m_boxes->shown().size(), 1);
        QVERIFY(m_boxes->last().text.contains("r.edf"));
        QVERIFY(table.clipboard.isEmpty());
    }

    // A drop on the rows' own folder does nothing; a drop on another folder
    // moves the groups, a folder with its own selected record once.
    void dropMovesGroups()
    {
        QVERIFY(writeRecord(root, "r", kSides));
        QVERIFY(writeRecord(root + "/f", "s", {".log"}));
        QVERIFY(QDir(root).mkdir("t"));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, root));
        QSignalSpy released(&table, &RecordsTableWidget::releaseFiles);

        table.findItemByPath(root + "/r.edf")->setSelected(true);
        dropOn(table, table.rootItem);
        QCOMPARE(released.count(), 0);
        QVERIFY(QFileInfo::exists(root + "/r.edf"));

        table.findItemByPath(root + "/f")->setSelected(true);
        table.findItemByPath(root + "/f/s.edf")->setSelected(true);
        dropOn(table, table.findItemByPath(root + "/t"));
        QCOMPARE(entries(root), QStringList{"t/"});
        QCOMPARE(entries(root + "/t"), QStringList{"f/"} + groupFiles("r"));
        QCOMPARE(entries(root + "/t/f"), (QStringList{"s.edf", "s.edf.settings", "s.log"}));
        QCOMPARE(childTexts(table.rootItem), QStringList{"t"});
        QCOMPARE(childTexts(table.findItemByPath(root + "/t")), (QStringList{"f", "r"}));
        QVERIFY(RecordsTableWidget::hasCheckBox(table.findItemByPath(root + "/t/f/s.edf")));
        QVERIFY(m_boxes->shown().isEmpty());
    }

    // Moves that fail leave each group whole in one place, the tree showing
    // where, and say which file stopped them.
    void failedMovesKeepDiskAndTreeInAgreement()
    {
        QVERIFY(writeRecord(root, "a", {".log"}));
        QVERIFY(writeRecord(root, "b", {".log", "-bp.csv"}));
        const QString deep = deepFolder(root);
        const QString longSide = "." + QString(250 - 2, 'l');
        QVERIFY(writeRecord(root, "c", {longSide}));
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(QDir().mkpath(root + "/t"));
        QVERIFY(recordstest::touch(root + "/t/b-bp.csv"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        auto rows = [&](const QStringList &names) {
            QList<QTreeWidgetItem *> list;
            for (const QString &name : names)
                list.append(table.findItemByPath(root + "/" + name));
            return list;
        };

        // b's pulse-range file is already there: b stays whole, a moves.
        QVERIFY(!table.moveRows(rows({"a.edf", "b.edf"}), table.findItemByPath(root + "/t")));
        QCOMPARE(entries(root + "/t"), (QStringList{"a.edf", "a.edf.settings", "a.log", "b-bp.csv"}));
        QVERIFY(QFileInfo::exists(root + "/b.edf") && QFileInfo::exists(root + "/b-bp.csv"));
        QVERIFY(m_boxes->last().text.contains("b-bp.csv"));
        QCOMPARE(RecordsTableWidget::itemPath(table.findItemByPath(root + "/t/a.edf")), root + "/t/a.edf");
        QCOMPARE(RecordsTableWidget::itemPath(table.findItemByPath(root + "/b.edf")), root + "/b.edf");

        // c's long side file does not fit below the deep folder: the files
        // moved before it come back.
        const QStringList before = entries(root);
        QVERIFY(!table.moveRows(rows({"c.edf"}), table.findItemByPath(deep)));
        QCOMPARE(entries(root), before);
        QVERIFY(entries(deep).isEmpty());
        QVERIFY(m_boxes->last().text.contains("c" + longSide));
        QCOMPARE(RecordsTableWidget::itemPath(table.findItemByPath(root + "/c.edf")), root + "/c.edf");

        // A folder cannot go into itself.
        QVERIFY(QDir(root).mkpath("t/inner"));
        table.refresh();
        QVERIFY(!table.moveRows(rows({"t"}), table.findItemByPath(root + "/t/inner")));
        QVERIFY(QFileInfo::exists(root + "/t/inner"));
    }

    void createFolder()
    {
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        QString proposed;
        m_dialogs->onDialog = [&proposed](QDialog *dialog) {
            proposed = qobject_cast<FilenameDialog *>(dialog)->lineEdit()->text();
            return ScriptedRecordsDialogs::typeName(proposed)(dialog);
        };
        CreateFolderAction(table.rootItem, &table).trigger();
        QCOMPARE(proposed, QString("Новая папка"));
        QCOMPARE(entries(root), QStringList{"Новая папка/"});
        QVERIFY(dynamic_cast<FolderItem *>(table.findItemByPath(root + "/Новая папка")));
        CreateFolderAction(table.rootItem, &table).trigger();
        QCOMPARE(m_boxes->last().title, QString("Папка с таким именем уже существует"));
        QCOMPARE(table.rootItem->childCount(), 1);
    }

    // The menu offers what the row under the pointer allows.
    void menuEntries_data()
    {
        QTest::addColumn<QString>("row"); // "" = empty space
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("record of one segment")
            << "one.edf" << false
            << QStringList{"Добавить отрезок", "-", "Показать в проводнике", "Копировать", "Переименовать",
                           "Удалить", "Вырезать", "-", "Экспорт выбранных в .zip"};
        QTest::newRow("folder") << "f" << true
                                << QStringList{"Создать папку", "-", "Показать в проводнике", "Переименовать",
                                               "Добавить запись", "Удалить", "Вырезать", "Вставить", "-",
                                               "Экспорт выбранных в .zip", "Импорт из .zip"};
        QTest::newRow("root") << "/" << false << QStringList{"Создать папку", "-", "Добавить запись", "-", "Экспорт выбранных в .zip", "Импорт из .zip"};
        QTest::newRow("segment of two") << "two.edf/0" << false << QStringList{"Удалить отрезок", "Вырезать", "-", "Экспорт выбранных в .zip"};
        QTest::newRow("segment of one") << "one.edf/0" << false << QStringList{"Вырезать", "-", "Экспорт выбранных в .zip"};
        QTest::newRow("empty space with a cut") << "" << true << QStringList{"Вставить", "-", "Экспорт выбранных в .zip"};
    }

    void menuEntries()
    {
        QFETCH(QString, row);
        QFETCH(bool, clipboard);
        QFETCH(QStringList, expected);
        QVERIFY(writeRecord(root, "one"));
        QVERIFY(writeRecord(root, "two", {}, {}, {}, recordstest::numberedSegments("S", 2)));
        QVERIFY(QDir(root).mkdir("f"));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, root));
        if (clipboard)
            table.clipboard = QStringList{root + "/one.edf"};
        QPoint at(10, table.tree->viewport()->height() - 4);
        if (!row.isEmpty()) {
            QTreeWidgetItem *item = row == "/" ? table.rootItem : table.findItemByPath(root + "/" + row);
            at = table.tree->visualItemRect(item).center();
        }
        emit table.tree->customContextMenuRequested(at);
        QCOMPARE(m_dialogs->menuEntries.join('|'), expected.join('|'));
    }

    // A right click on an unselected record makes it the only checked row
    // before the menu opens; "Show in explorer" opens its folder.
    void rightClickChecksAndShowsFolder()
    {
        QVERIFY(writeRecord(root + "/f", "a"));
        QVERIFY(writeRecord(root + "/f", "b"));
        RecordsTableWidget table;
        QVERIFY(recordstest::showExpanded(table, root));
        RecordingDesktopServices desktop;
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/f/a.edf"))->setChecked(true);
        QTreeWidgetItem *b = table.findItemByPath(root + "/f/b.edf");
        m_dialogs->onMenu = [](QMenu *menu) {
            menu->findChild<QAction *>("showInFolderAction")->trigger();
        };
        emit table.tree->customContextMenuRequested(table.tree->visualItemRect(b).center());
        QCOMPARE(table.checkedRecords, (QSet<BaseItem *>{dynamic_cast<BaseItem *>(b)}));
        QCOMPARE(desktop.requests().size(), 1);
        QCOMPARE(desktop.requests().at(0).url, QUrl::fromLocalFile(root + "/f"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedRecordsDialogs> m_dialogs;
    QString root;
};

QTEST_MAIN(tst_RecordFileActions)
#include "tst_RecordFileActions.moc"
