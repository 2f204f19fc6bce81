#include <QtTest>

#include "BaseItem.h"
#include "Deadline.h"
#include "DravisoneSettings.h"
#include "ExportToZipAction.h"
#include "FileItem.h"
#include "FileSizeLimit.h"
#include "FilesInUse.h"
#include "ImportFromZipAction.h"
#include "RecordingDesktopServices.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "UnprivilegedUser.h"
#include "ZipImport.h"
#include "ZipImportList.h"
#include "ZipJournal.h"
#include "ZipJournalNotices.h"
#include "ZipExport.h"
#include "EndingFileSteps.h"
#include "NotingFileSteps.h"
#include "HookedFileSteps.h"
#include "StickFileSteps.h"
#include "ZipLeftoverSweep.h"
#include "ZipPathGuard.h"
#include "FileTransferJob.h"
#include "CutAction.h"
#include "PasteAction.h"
#include "RenameAction.h"

#include <QComboBox>
#include <QDirIterator>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <memory>
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using recordstest::entries;
using recordstest::noise;
using recordstest::writeZip;
using recordstest::writeRecord;

namespace {

// Every entry of an archive with its content, names read as UTF-8.
QMap<QString, QByteArray> readZip(const QString &path)
{
    QMap<QString, QByteArray> result;
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return result;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        result.insert(zip.getCurrentFileName(), file.readAll());
    }
    return result;
}

// Sets the declared (uncompressed) size of the archive's first entry in its
// central directory, where the listing reads it.
bool declareSize(const QString &path, quint32 size)
{
    QByteArray bytes = kavtest::fileContent(path);
    const int central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    if (central < 0)
        return false;
    qToLittleEndian(size, bytes.data() + central + 24);
    return kavtest::writeFileContent(path, bytes);
}

// A file's device and inode as a journal's line gives them.
QByteArray identity(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return QByteArray::number(quint64(status.st_dev)) + "\t" + QByteArray::number(quint64(status.st_ino));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class tst_ZipTransfer : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        root = m_dir->path() + "/Records";
        QVERIFY(QDir().mkpath(root));
        m_boxes.reset(new ScriptedMessageBoxes);
        m_dialogs.reset(new ScriptedRecordsDialogs);
        m_desktop.reset(new RecordingDesktopServices);
    }

    void cleanup()
    {
        m_desktop.reset();
        m_dialogs.reset();
        m_boxes.reset();
    }

    // The checked records' files under their folders relative to the records
    // folder, UTF-8 names, read back entry by entry; a record's text data
    // file stays behind, its pulse-range files go with it.
    void exportRecords()
    {
        QVERIFY(writeRecord(root, "запись", {".raw.bdf", ".tdf", ".log", "-bp.csv", "-bp.csv.settings"}, "Ann"));
        QVERIFY(writeRecord(root + "/sub", "b", {".log"}));
        QVERIFY(writeRecord(root + "/sub", "unchecked"));
        QVERIFY(kavtest::writeFileContent(root + "/запись.log", "log of the record"));
        DravisoneSettings settings;
        RecordsTableWidget table(&settings);
        table.setRecordsFolder(root);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/запись.edf"))->setChecked(true);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/sub/b.edf"))->setChecked(true);
        const QString archive = m_dir->path() + "/out/records.zip";
        QVERIFY(QDir().mkpath(m_dir->path() + "/out"));
        m_dialogs->fileAnswer = archive;

        ExportToZipAction(&table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));

        QCOMPARE(m_dialogs->fileRequests.size(), 1);
        // The first checked record in tree order: folders come first.
        QCOMPARE(m_dialogs->fileRequests.at(0).start, root + "/sub/b.zip");
        QCOMPARE(m_dialogs->fileRequests.at(0).filter, QString("Архив (*.zip)"));
        const QMap<QString, QByteArray> zip = readZip(archive);
        QCOMPARE(zip.keys(), (QStringList{"sub/b.edf", "sub/b.edf.settings", "sub/b.log", "запись-bp.csv",
                                          "запись-bp.csv.settings", "запись.edf", "запись.edf.settings",
                                          "запись.log", "запись.raw.bdf"}));
        for (auto it = zip.cbegin(); it != zip.cend(); ++it)
            QCOMPARE(it.value(), kavtest::fileContent(root + "/" + it.key()));
        QCOMPARE(settings.getLastExportFolder(), m_dir->path() + "/out");
        QCOMPARE(m_desktop->requests().size(), 1);
        QVERIFY(m_boxes->shown().isEmpty());
    }

    void exportProposesTheCheckedFolder()
    {
        QVERIFY(writeRecord(root + "/sub", "b"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/sub"))->setChecked(true);
        m_dialogs->fileAnswer = m_dir->path() + "/sub.zip";
        ExportToZipAction(&table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(m_dialogs->fileRequests.at(0).start, root + "/sub.zip");
        QCOMPARE(readZip(m_dir->path() + "/sub.zip").keys(), (QStringList{"sub/b.edf", "sub/b.edf.settings"}));
    }

    // A link in the checked folder back up to the records folder adds
    // nothing: the folder's own records go in once.
    void exportFolderWithLinkBackUp()
    {
        QVERIFY(writeRecord(root + "/sub", "b"));
        QVERIFY(writeRecord(root, "top"));
        QVERIFY(QFile::link("..", root + "/sub/up"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/sub"))->setChecked(true);
        m_dialogs->fileAnswer = m_dir->path() + "/sub.zip";
        ExportToZipAction(&table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(readZip(m_dir->path() + "/sub.zip").keys(), (QStringList{"sub/b.edf", "sub/b.edf.settings"}));
    }

    void exportWithoutCheckedRecordsWarns()
    {
        QVERIFY(writeRecord(root, "a"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        ExportToZipAction(&table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(m_boxes->last().title, QString("Нет выбранных файлов!"));
        QVERIFY(m_dialogs->fileRequests.isEmpty());
    }

    // A failed export says which file and why, and leaves no archive.
    void failedExportLeavesNothing_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("disk full") << "out/records.zip" << true;
        QTest::newRow("folder missing") << "missing/records.zip" << false;
    }

    void failedExportLeavesNothing()
    {
        QFETCH(QString, archive);
        QFETCH(bool, diskFull);
        QByteArray big(512 * 1024, '\0');
        QRandomGenerator noise(7); // does not compress
        for (char &byte : big)
            byte = char(noise.bounded(256));
        QVERIFY(writeRecord(root, "a"));
        QVERIFY(kavtest::writeFileContent(root + "/a.edf", big));
        QVERIFY(QDir().mkpath(m_dir->path() + "/out"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/a.edf"))->setChecked(true);
        m_dialogs->fileAnswer = m_dir->path() + "/" + archive;
        {
            std::unique_ptr<kavtest::FileSizeLimit> limit;
            if (diskFull) {
                limit = std::make_unique<kavtest::FileSizeLimit>(64 * 1024);
                if (!limit->active())
                    QSKIP("the file size limit cannot be lowered here");
            }
            ExportToZipAction(&table).trigger();
            QVERIFY(recordstest::waitForTransfers(table));
        }
        QCOMPARE(m_boxes->shown().size(), 1);
        QVERIFY2(m_boxes->last().text.contains("records.zip"), qPrintable(m_boxes->last().text));
        if (diskFull)
            QVERIFY2(m_boxes->last().text.contains(systemReason(EFBIG)), qPrintable(m_boxes->last().text));
        QVERIFY2(!QFileInfo::exists(m_dialogs->fileAnswer), qPrintable(m_boxes->last().text));
        QCOMPARE(entries(m_dir->path() + "/out"), QStringList());
        QVERIFY(m_desktop->requests().isEmpty());
    }

    // A transfer that fails takes its progress window away before its
    // failure is told, so the box does not stand beside a window that
    // still offers Cancel.
    void failureTakesTheProgressWindowAway()
    {
        QVERIFY(writeRecord(root, "a"));
        // The first block goes in, the next runs out of room.
        QVERIFY(kavtest::writeFileContent(root + "/a.edf", noise(3 * 1024 * 1024)));
        QVERIFY(QDir().mkpath(m_dir->path() + "/out"));
        // Before the table: the export's worker waits in it, and only the
        // table's end stops it.
        QSemaphore shown;
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/a.edf"))->setChecked(true);
        m_dialogs->fileAnswer = m_dir->path() + "/out/records.zip";
        QPointer<FileTransferJob> job;
        ExportToZipAction action(&table);
        connect(&action, &ExportToZipAction::started, this, [&](FileTransferJob *started) {
            job = started;
            job->whileRunning = [&] { shown.tryAcquire(1, 20000); };
        });
        const auto resume = qScopeGuard([&] { shown.release(); });
        // The boxes told by the time the window went.
        qsizetype boxesWhenHidden = -1;
        struct HideProbe : QObject
        {
            std::function<void()> hidden;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Hide && hidden)
                    std::exchange(hidden, nullptr)();
                return false;
            }
        } probe;
        probe.hidden = [&] { boxesWhenHidden = m_boxes->shown().size(); };
        kavtest::FileSizeLimit limit(3 * 1024 * 1024 / 2);
        if (!limit.active())
            QSKIP("the file size limit cannot be lowered here");
        action.trigger();
        QVERIFY(job);
        QVERIFY(QTest::qWaitFor([&] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
        job->progressWindow()->installEventFilter(&probe);
        shown.release();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(m_boxes->shown().size(), 1);
        QVERIFY2(m_boxes->last().text.contains(systemReason(EFBIG)), qPrintable(m_boxes->last().text));
        QCOMPARE(boxesWhenHidden, 0);
    }

    // An import that runs out of room names the file and the system's
    // reason, and leaves neither a record nor a temporary file behind.
    void importOnFullDiskNamesTheReason()
    {
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"rec.edf", noise(512 * 1024)}, {"rec.log", "log"}}));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        m_dialogs->onDialog = [](QDialog *) { return 1; };
        {
            kavtest::FileSizeLimit limit(64 * 1024);
            if (!limit.active())
                QSKIP("the file size limit cannot be lowered here");
            ImportFromZipAction(table.rootItem, &table).trigger();
            QVERIFY(recordstest::waitForTransfers(table));
        }
        QCOMPARE(m_boxes->shown().size(), 1);
        const QString told = m_boxes->last().text;
        QVERIFY2(told.contains(QDir::toNativeSeparators(root + "/rec.edf")) && told.contains(systemReason(EFBIG)),
                 qPrintable(told));
        QCOMPARE(entries(root), QStringList());
    }

    // While an export or import runs, its record cannot be renamed, moved
    // or put in the trash: the refusal names the file. Cancel in the
    // progress window then ends it with nothing left behind: no archive,
    // no replaced or half-written record, no temporary file.
    void transferInProgress_data()
    {
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QString>("action");
        for (const QString &transfer : {"export", "import"})
            for (const QString &action : {"rename", "cut and paste", "remove"})
                QTest::addRow("%s, %s", qPrintable(transfer), qPrintable(action)) << transfer << action;
    }

    void transferInProgress()
    {
        QFETCH(QString, transfer);
        QFETCH(QString, action);
        const bool exporting = transfer == "export";
        QVERIFY(writeRecord(root + "/f", "rec", {".log"}));
        QVERIFY(QDir(root).mkdir("target"));
        const QString edf = root + "/f/rec.edf";
        const QByteArray oldSignal = noise(3 * 1024 * 1024);
        QVERIFY(kavtest::writeFileContent(edf, oldSignal));
        const QString out = m_dir->path() + "/out";
        QVERIFY(QDir().mkpath(out));
        const QString archive = exporting ? out + "/records.zip" : m_dir->path() + "/in.zip";
        if (!exporting)
            QVERIFY(writeZip(archive, {{"f/rec.edf", noise(3 * 1024 * 1024)}, {"f/rec.log", "new log"}}));
        const QStringList before = entries(root + "/f");

        // The worker waits at its first step until the record was tried.
        QSemaphore running;
        QSemaphore tried;
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        m_dialogs->onDialog = [](QDialog *) { return 1; };
        QPointer<FileTransferJob> job;
        const auto pause = [&](FileTransferJob *started) {
            job = started;
            job->whileRunning = [&] {
                running.release();
                tried.tryAcquire(1, 20000);
            };
        };
        const auto resume = qScopeGuard([&] { tried.release(); });
        std::unique_ptr<QAction> transferAction;
        if (exporting) {
            dynamic_cast<BaseItem *>(table.findItemByPath(edf))->setChecked(true);
            auto *exportAction = new ExportToZipAction(&table);
            connect(exportAction, &ExportToZipAction::started, this, pause);
            transferAction.reset(exportAction);
        } else {
            auto *importAction = new ImportFromZipAction(table.rootItem, &table);
            connect(importAction, &ImportFromZipAction::started, this, pause);
            transferAction.reset(importAction);
        }
        transferAction->trigger();
        transferAction.reset();
        QVERIFY(job);
        QVERIFY(QTest::qWaitFor([&] { return running.tryAcquire(); }, 20000));
        if (!exporting) {
            // Written beside its place, under a temporary name.
            const QString temporaryFolder = root + "/f";
            const QStringList temporaries = QDir(temporaryFolder).entryList({".import-*"}, QDir::Files | QDir::Hidden);
            QCOMPARE(temporaries.size(), 1);
            // A sweep for leftovers passes over the files of a running import.
            QCOMPARE(ZipJournal::sweep(root, true), QStringList());
            QVERIFY(QFileInfo::exists(temporaryFolder + "/" + temporaries.at(0)));
        }

        QTreeWidgetItem *row = table.findItemByPath(edf);
        QVERIFY(row);
        if (action == "rename") {
            m_dialogs->onDialog = ScriptedRecordsDialogs::typeName("renamed");
            RenameAction(row, &table).trigger();
        } else if (action == "cut and paste") {
            CutAction({row}, &table).trigger();
            PasteAction(table.findItemByPath(root + "/target"), &table).trigger();
        } else {
            m_boxes->pressButton(0);
            table.removeSelected({row});
        }
        QVERIFY(!m_boxes->shown().isEmpty());
        const QString told = m_boxes->last().text;
        QVERIFY2(told.contains(QDir::toNativeSeparators(root + "/f/rec.")), qPrintable(told));
        QVERIFY2(told.contains(exporting ? "is being exported" : "is being imported"), qPrintable(told));
        QCOMPARE(entries(root + "/target"), QStringList());
        const int boxesBefore = m_boxes->shown().size();

        // Cancel, as the user presses it once the window shows.
        QVERIFY(QTest::qWaitFor([&] { return job && job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
        QProgressDialog *window = job->progressWindow();
        QVERIFY2(window->labelText().contains(QFileInfo(archive).fileName()), qPrintable(window->labelText()));
        auto *cancel = window->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
        tried.release();
        QVERIFY(recordstest::waitForTransfers(table));

        QCOMPARE(m_boxes->shown().size(), boxesBefore);
        QCOMPARE(entries(root + "/f"), before);
        QCOMPARE(kavtest::fileContent(edf), oldSignal);
        if (exporting)
            QCOMPARE(entries(out), QStringList());
        QVERIFY(m_desktop->requests().isEmpty());
        // Let go: the record can be renamed now.
        m_dialogs->onDialog = ScriptedRecordsDialogs::typeName("renamed");
        RenameAction(table.findItemByPath(edf), &table).trigger();
        QVERIFY(QFileInfo::exists(root + "/f/renamed.edf"));
    }

    // An import ended before each of its file steps (the program killed),
    // then the clean-up of the next start or of the next import into the
    // folder: the record is whole old or whole new, none of its files
    // missing, and nothing of the program's is left, with or without hard
    // links, over a record or as a new one. The user's files stay. So also
    // where the folder is: on a stick mounted so that every file and folder
    // shows mode 777; on a stick whose file system keeps no owners and
    // modes and numbers its files anew at each mount (here as it answers
    // after one); in a shared folder with the sticky bit, where another
    // user made files under the names the import had used and left free
    // (its token is in the journal's name), which stay theirs.
    void importEndedAtEachStep_data()
    {
        QTest::addColumn<bool>("hardLinks");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("where");
        for (const QString where : {"own folder", "mount of mode 777", "stick", "shared folder"})
            for (const bool hardLinks : {true, false})
                for (const bool replacing : {true, false})
                    for (const bool atStart : {true, false}) {
                        // A stick has no hard links; the clean-up is the
                        // same before an import as at the start.
                        if ((where == "stick" && hardLinks) || (where != "own folder" && !atStart))
                            continue;
                        QTest::addRow("%s, %s, %s, clean-up %s", qPrintable(where),
                                      hardLinks ? "hard links" : "no hard links",
                                      replacing ? "replacing" : "new record", atStart ? "at start" : "by the next import")
                            << hardLinks << replacing << atStart << where;
                    }
    }

    void importEndedAtEachStep()
    {
        QFETCH(bool, hardLinks);
        QFETCH(bool, replacing);
        QFETCH(bool, atStart);
        QFETCH(QString, where);
        if (where == "shared folder" && ::geteuid() != 0)
            QSKIP("a file of another user can be made by root only");
        const QString archive = m_dir->path() + "/in.zip";
        const QMap<QString, QByteArray> fresh{{"Study/R.edf", "new signal"},
                                              {"Study/R.edf.settings", "new analysis"},
                                              {"Study/R.log", "new log"}};
        QList<recordstest::ZipEntry> zipped;
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
            zipped.append({it.key(), it.value()});
        QVERIFY(writeZip(archive, zipped));
        const QString other = m_dir->path() + "/other.zip";
        QVERIFY(writeZip(other, {{"S.edf", "another record"}}));
        int killed = 0;
        int plantedIn = 0;
        for (int step = 1;; ++step) {
            const QString folder = m_dir->path() + QStringLiteral("/step%1").arg(step);
            QMap<QString, QByteArray> files{{".import-notes.txt", "the user's"},
                                            {"Study/.import-list", "the user's"},
                                            {".import-abc-def.old", "the user's"},
                                            {".R.zip.Ab12Cd", "the user's"}};
            if (replacing) {
                files.insert("Study/R.edf", "old signal");
                files.insert("Study/R.edf.settings", "old analysis");
                files.insert("Study/R.log", "old log");
            }
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                QVERIFY(QDir().mkpath(QFileInfo(folder + "/" + it.key()).path()));
                QVERIFY(kavtest::writeFileContent(folder + "/" + it.key(), it.value()));
            }
            const auto ended = recordstest::runTransferInChild(
                [&] {
                    ZipImport import;
                    QString error;
                    if (!import.open(archive, &error))
                        return;
                    import.list(folder + "/");
                    ZipImport::Report report;
                    import.extract(&report);
                },
                step, !hardLinks);
            if (ended == recordstest::ChildEnd::Failed)
                QSKIP("a file system without hard links cannot be simulated here");
            std::optional<StickFileSteps> stick;
            if (where == "mount of mode 777") {
                QVERIFY(setModes(folder, 0777, 0777));
            } else if (where == "stick") {
                QVERIFY(renumber(folder));
                QVERIFY(setModes(folder, 0777, 0755));
                stick.emplace();
            } else if (where == "shared folder") {
                QVERIFY(setModes(folder, 0644, 01777));
                const QMap<QString, QByteArray> planted = plantNamesakes(folder, "Study", 3);
                for (auto it = planted.cbegin(); it != planted.cend(); ++it)
                    files.insert(it.key(), it.value());
                plantedIn += planted.isEmpty() ? 0 : 1;
            }
            if (atStart) {
                QVERIFY(runStartSweep(folder));
            } else {
                ZipImport next;
                QString error;
                QVERIFY(next.open(other, &error));
                next.list(folder + "/");
                ZipImport::Report report;
                QVERIFY2(next.extract(&report), qPrintable(report.text()));
                files.insert("S.edf", "another record");
            }
            stick.reset();
            QMap<QString, QByteArray> found;
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                found.insert(path.mid(folder.size() + 1), kavtest::fileContent(path));
            }
            QMap<QString, QByteArray> whole = files;
            for (auto entry = fresh.cbegin(); entry != fresh.cend(); ++entry)
                whole.insert(entry.key(), entry.value());
            const QString at = QStringLiteral("ended before step %1").arg(step);
            QVERIFY2(found == files || found == whole,
                     qPrintable(at + ": " + QStringList(found.keys()).join(", ") + " | "
                                + QString::fromUtf8(found.value("Study/R.edf") + ", "
                                                    + found.value("Study/R.edf.settings"))));
            if (ended == recordstest::ChildEnd::Completed) {
                QVERIFY2(found == whole, qPrintable(at));
                break;
            }
            ++killed;
        }
        // Every step of the journal, the temporary files and the placing.
        QVERIFY2(killed >= (replacing ? 10 : 7), qPrintable(QString::number(killed)));
        // Another user's files met the clean-up after most of them.
        if (where == "shared folder")
            QVERIFY2(plantedIn >= killed / 2, qPrintable(QString::number(plantedIn)));
    }

    // The clean-up acts only through the journals of the program's
    // transfers: files of any name that the user made stay, at the start,
    // at an import into their folder and at an export into it.
    void cleanUpKeepsTheUsersFiles_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("start") << "start";
        QTest::newRow("import") << "import";
        QTest::newRow("export") << "export";
    }

    void cleanUpKeepsTheUsersFiles()
    {
        QFETCH(QString, when);
        QVERIFY(writeRecord(root, "R"));
        const QStringList users{".import-notes.txt", ".import-2024-plan.md", "Study/.import-list",
                                ".import-abc-def.old", ".R.zip.Ab12Cd", ".export-abc.journal",
                                ".import-k1aaaaaaaaaaa.journal", ".import-k1.journal"};
        for (const QString &name : users) {
            QVERIFY(QDir().mkpath(QFileInfo(root + "/" + name).path()));
            QVERIFY(kavtest::writeFileContent(root + "/" + name, "the user's"));
        }
        // A second name, as a replaced file's backup has one.
        QCOMPARE(::link(QFile::encodeName(root + "/R.edf").constData(),
                        QFile::encodeName(root + "/.import-k1-2.old").constData()),
                 0);
        // In the journal's own words, but under a name the program never
        // gives one: its mark "-archive" is in names users choose.
        QVERIFY(kavtest::writeFileContent(root + "/my-archive.edf", "the user's"));
        QVERIFY(kavtest::writeFileContent(root + "/.import-archive.journal",
                                          "kavrolinth zip journal 1\nmade\t" + QFile::encodeName(root)
                                              + "/my-archive.edf\n"));
        // Named as a journal, but a FIFO: a plain open would wait for a writer.
        const QString fifo = root + "/.import-k2aaaaaaaaaaa.journal";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QStringList before = allFiles(root);
        if (when == "start") {
            QVERIFY(runStartSweep(root));
        } else if (when == "import") {
            const QString archive = m_dir->path() + "/in.zip";
            QVERIFY(writeZip(archive, {{"Study/new.edf", "signal"}}));
            ZipImport import;
            QString error;
            QVERIFY(import.open(archive, &error));
            import.list(root + "/");
            ZipImport::Report report;
            QVERIFY2(import.extract(&report), qPrintable(report.text()));
            before.append("Study/new.edf");
        } else {
            QString error;
            QStringList leftOut;
            QVERIFY2(ZipExport::write(root + "/R.zip", ZipExport::recordFiles(root, {root + "/R.edf"}), &error,
                                      &leftOut, {}, root),
                     qPrintable(error));
            before.append("R.zip");
        }
        before.sort();
        QCOMPARE(allFiles(root), before);
        QVERIFY(QFileInfo(fifo).exists());
    }

    // A journal lies in a folder others may write to (a lab's shared
    // folder), so the clean-up at the start reads it as the work of anyone:
    // it acts only on a journal of the user the program runs as that nobody
    // else may write and no transfer holds, and on a line of it only when it
    // names a clean path, of the shape the program gives its own files, in
    // the journal's folder, or a place where the journal made the file it
    // planned. The token "documentation" has the shape of the program's,
    // and is in names users choose. Every file that is not the program's
    // own stays byte for byte; where the journal is no one's to act on, so
    // does everything.
    void hostileJournals_data()
    {
        QTest::addColumn<QString>("kind"); // "import" or "export"
        // After the first line: "@" the records folder, "^" a folder beside
        // it, "&" the device and inode of the user's record R.edf.
        QTest::addColumn<QString>("lines");
        // How the journal is held: "" as the program's own; "open folder"
        // writable by others in a folder anyone may write to without the
        // sticky bit, acted on as the program's own; or not the program's
        // to act on, when nothing at all may change.
        QTest::addColumn<QString>("held");
        // A row as the program's own journal is tried also as one others may
        // have written, in a folder where they may remove any file already.
        const auto row = [](const char *name, const QString &kind, const QString &lines, const QString &held) {
            QTest::newRow(name) << kind << lines << held;
            if (held.isEmpty())
                QTest::addRow("%s, in a folder open to all", name) << kind << lines << QStringLiteral("open folder");
        };
        const QString madeHere = "made\t@/.import-documentation-0\n";
        row("export: made in another folder", "export", "made\t^/thesis-documentation.pdf\n", "");
        row("export: made beside it, of other shapes", "export",
            "made\t@/thesis-documentation.pdf\nmade\t@/.notes-documentation.txt\nmade\t@/.import-documentation-0\n"
            "made\t@/Study/.R.zip-documentation.part\n",
            "");
        row("export: made through a link", "export", "made\t@/link/.thesis.zip-documentation.part\n", "");
        row("export: a NUL in a path", "export", "made\t@/thesis.pdf%00/.x-documentation.part\n", "");
        row("export: a control character in a name", "export", "made\t@/.thesis%0A.zip-documentation.part\n", "");
        row("import: made in another folder", "import", "made\t^/.import-documentation-0\n", "");
        row("import: made through a link", "import", "made\t@/link/.import-documentation-0\n", "");
        row("import: made of another shape", "import",
            "made\t@/thesis-documentation.pdf\nmade\t@/.import-documentation-0.pdf\n", "");
        row("import: a place it did not make, undone", "import",
            "file\t0\t@/.import-documentation-7\t@/R.edf\t\t&\nback\t0\n", "");
        row("import: a place it did not make, its backup put back", "import",
            "file\t0\t@/.import-documentation-7\t@/R.edf\t@/.import-documentation-7.old\t&\nback\t0\n", "");
        row("import: a place beside its file, backup elsewhere", "import",
            "made\t@/.import-documentation-7\nfile\t0\t@/.import-documentation-7\t@/R.edf\t^/.import-"
            "documentation-0\t&\nwhole\t0\n",
            "");
        row("import: a place through a link", "import",
            "made\t@/.import-documentation-7\nfile\t0\t@/.import-documentation-7\t@/link/thesis-"
            "documentation.pdf\t\t0\t0\nback\t0\n",
            "");
        row("import: a NUL in a place", "import",
            "made\t@/.import-documentation-7\nfile\t0\t@/.import-documentation-7\t@/R.edf%00\t\t&\nback\t0\n", "");
        row("import: group-writable", "import", madeHere, "group-writable");
        row("import: writable by others", "import", madeHere, "other-writable");
        row("import: another user's", "import", madeHere, "another user");
        row("import: held by a running transfer", "import", madeHere, "locked");
        row("export: held by a running transfer", "export", "made\t@/.R.zip-documentation.part\n", "locked");
        // The same journal as the program's own: its file goes.
        row("import: the program's own", "import", madeHere, "own");
        row("import: the program's own, in a folder open to all", "import", madeHere, "open folder");
    }

    void hostileJournals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, lines);
        QFETCH(QString, held);
        const QString elsewhere = m_dir->path() + "/Documents";
        const QMap<QString, QByteArray> users{{"R.edf", "the user's signal"},
                                              {"R.edf.settings", "the user's analysis"},
                                              {"thesis.pdf", "the user's thesis"},
                                              {"thesis-documentation.pdf", "the user's notes"},
                                              {".notes-documentation.txt", "the user's"},
                                              {".import-documentation-0.pdf", "the user's"},
                                              {".thesis\n.zip-documentation.part", "the user's"},
                                              {"Study/S.edf", "the user's other signal"}};
        // Of the program's shapes, where a journal of this kind makes them.
        const QMap<QString, QByteArray> shaped{{".import-documentation-0", "an import's"},
                                               {".import-documentation-7.old", "an import's"},
                                               {".R.zip-documentation.part", "an export's"},
                                               {"Study/.R.zip-documentation.part", "an export's"}};
        for (const auto *files : {&users, &shaped})
            for (auto it = files->cbegin(); it != files->cend(); ++it) {
                QVERIFY(QDir().mkpath(QFileInfo(root + "/" + it.key()).path()));
                QVERIFY(kavtest::writeFileContent(root + "/" + it.key(), it.value()));
            }
        QVERIFY(QDir().mkpath(elsewhere));
        for (const QString &name : {".import-documentation-0", "thesis-documentation.pdf", ".thesis.zip-documentation.part"})
            QVERIFY(kavtest::writeFileContent(elsewhere + "/" + name, "the user's, elsewhere"));
        QVERIFY(QFile::link("../Documents", root + "/link"));
        struct stat record {};
        QCOMPARE(::stat(QFile::encodeName(root + "/R.edf").constData(), &record), 0);
        const QString journal = root + "/." + kind + "-documentation.journal";
        lines.replace('@', root).replace('^', elsewhere);
        lines.replace('&', QString::number(quint64(record.st_dev)) + "\t" + QString::number(quint64(record.st_ino)));
        QVERIFY(kavtest::writeFileContent(journal, "kavrolinth zip journal 1\n" + lines.toUtf8()));
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
        if (held == "group-writable")
            mode |= QFile::WriteGroup;
        if (held == "other-writable" || held == "open folder")
            mode |= QFile::WriteOther;
        if (held == "open folder")
            QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0777), 0);
        QVERIFY(QFile::setPermissions(journal, mode));
        if (held == "another user") {
            if (::geteuid() != 0)
                QSKIP("a file of another user can be made by root only");
            QCOMPARE(::chown(QFile::encodeName(journal).constData(), kavtest::UnprivilegedUser::kNobody,
                             kavtest::UnprivilegedUser::kNobody),
                     0);
        }
        int lock = -1;
        const auto unlock = qScopeGuard([&lock] {
            if (lock >= 0)
                ::close(lock);
        });
        if (held == "locked") {
            lock = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        }
        const QMap<QString, QByteArray> before = contents(m_dir->path());

        QVERIFY(runStartSweep(root));

        const QMap<QString, QByteArray> after = contents(m_dir->path());
        if (QByteArray(QTest::currentDataTag()).startsWith("import: the program's own")) {
            QVERIFY(!after.contains("Records/.import-documentation-0"));
            QVERIFY(!after.contains("Records/.import-documentation.journal"));
        }
        const bool untouched = !held.isEmpty() && held != "own" && held != "open folder";
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString name = QFileInfo(it.key()).fileName();
            const bool inRecords = it.key().startsWith("Records/");
            const bool own =
                inRecords && !untouched
                && (it.key() == journal.mid(m_dir->path().size() + 1)
                    || (kind == "import" && QRegularExpression("^\\.import-documentation-\\d+(\\.old)?$").match(name).hasMatch())
                    || (kind == "export" && it.key().count('/') == 1
                        && QRegularExpression("^\\.[^\\n]+-documentation\\.part$").match(name).hasMatch()));
            if (!own)
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + ": " + after.value(it.key())));
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(before.contains(it.key()), qPrintable("made: " + it.key()));
    }

    // An export ended at any moment where no unnamed file can be made
    // leaves nothing after the next start: no temporary archive, no
    // journal, and an archive it was to replace stays whole until the new
    // one takes its place. So also on a stick mounted so that every file and
    // folder shows mode 777.
    void exportEndedLeavesNothing_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("whileWriting");
        QTest::addColumn<bool>("mode777");
        for (const bool mode777 : {false, true})
            for (const bool replacing : {false, true})
                for (const bool whileWriting : {false, true})
                    QTest::addRow("%s, %s%s", replacing ? "over an archive" : "new archive",
                                  whileWriting ? "while writing" : "at each file step",
                                  mode777 ? ", to a mount of mode 777" : "")
                        << replacing << whileWriting << mode777;
    }

    void exportEndedLeavesNothing()
    {
        QFETCH(bool, replacing);
        QFETCH(bool, whileWriting);
        QFETCH(bool, mode777);
        QVERIFY(writeRecord(root, "R", {".log"}));
        QVERIFY(kavtest::writeFileContent(root + "/R.edf", noise(3 * 1024 * 1024)));
        const QString out = m_dir->path() + "/out";
        const QString archive = out + "/R.zip";
        QVERIFY(QDir().mkpath(out));
        const QByteArray oldArchive = "an older archive";
        const QList<ZipExport::File> files = ZipExport::recordFiles(root, {root + "/R.edf"});
        const QStringList records = allFiles(root);
        int killed = 0;
        for (int step = whileWriting ? 0 : 1;; ++step) {
            if (replacing)
                QVERIFY(kavtest::writeFileContent(archive, oldArchive));
            else
                QFile::remove(archive);
            const auto ended = recordstest::runTransferInChild(
                [&] {
                    QString error;
                    QStringList leftOut;
                    ZipExport::write(archive, files, &error, &leftOut, [&](qint64 done, qint64) {
                        if (whileWriting && done > 1024 * 1024)
                            ::raise(SIGKILL);
                        return true;
                    }, root);
                },
                step, true);
            if (ended == recordstest::ChildEnd::Failed)
                QSKIP("a file system without hard links or unnamed files cannot be simulated here");
            if (mode777)
                QVERIFY(setModes(out, 0777, 0777));
            QVERIFY(runStartSweep(root));
            QCOMPARE(allFiles(root), records);
            const QStringList left = allFiles(out);
            const QString at = QStringLiteral("ended before step %1: ").arg(step) + left.join(", ");
            if (ended == recordstest::ChildEnd::Completed) {
                QVERIFY2(left == QStringList{"R.zip"}, qPrintable(at));
                QCOMPARE(readZip(archive).size(), files.size());
                break;
            }
            ++killed;
            if (!replacing) {
                QVERIFY2(left.isEmpty() || (left == QStringList{"R.zip"} && readZip(archive).size() == files.size()),
                         qPrintable(at));
            } else {
                QVERIFY2(left == QStringList{"R.zip"}, qPrintable(at));
                QVERIFY2(kavtest::fileContent(archive) == oldArchive || readZip(archive).size() == files.size(),
                         qPrintable(at));
            }
            if (whileWriting)
                break;
        }
        QVERIFY(killed > 0);
    }

    // An export to a stick ended with the program: at a start without the
    // stick its journal cannot be looked at, and what leads to it stays; at
    // the next start with the stick back, nothing of the export is left.
    void exportJournalWhoseFolderIsGoneIsKept()
    {
        QVERIFY(writeRecord(root, "R", {".log"}));
        QVERIFY(kavtest::writeFileContent(root + "/R.edf", noise(3 * 1024 * 1024)));
        const QString stick = m_dir->path() + "/stick";
        const QString unplugged = m_dir->path() + "/unplugged";
        QVERIFY(QDir().mkpath(stick));
        const QStringList records = allFiles(root);
        const QList<ZipExport::File> files = ZipExport::recordFiles(root, {root + "/R.edf"});
        const auto ended = recordstest::runTransferInChild(
            [&] {
                QString error;
                QStringList leftOut;
                ZipExport::write(stick + "/R.zip", files, &error, &leftOut, [](qint64 done, qint64) {
                    if (done > 1024 * 1024)
                        ::raise(SIGKILL);
                    return true;
                }, root);
            },
            0, false);
        QCOMPARE(ended, recordstest::ChildEnd::Killed);
        QVERIFY(!allFiles(stick).isEmpty());
        QVERIFY(QDir().rename(stick, unplugged));

        QVERIFY(runStartSweep(root));
        QCOMPARE(allFiles(root).size(), records.size() + 1);

        QVERIFY(QDir().rename(unplugged, stick));
        QVERIFY(runStartSweep(root));
        QCOMPARE(allFiles(root), records);
        QCOMPARE(allFiles(stick), QStringList());
    }

    // The clean-up looks at a file and then acts on it in the folder it
    // looked in: a folder on the way swapped for a link to another folder in
    // between (as anyone who may write to the records folder could) leads
    // no removal or rename there, and the other folder's files of the same
    // names stay as they were. Here the journal of an import ended with the
    // program names a temporary file it made, or a record whose replaced
    // file waits under its backup name to be put back or to go.
    void folderSwappedBetweenLookAndStep_data()
    {
        QTest::addColumn<QString>("decision"); // "" for the temporary file alone
        QTest::addColumn<QStringList>("left"); // in the folder moved away, "name=content"
        QTest::newRow("a temporary file removed")
            << "" << QStringList{".import-documentation-0.old=old signal", "R.edf=new signal"};
        QTest::newRow("a replaced file put back")
            << "back" << QStringList{".import-documentation-1=temporary", "R.edf=old signal"};
        QTest::newRow("a replaced file removed")
            << "whole" << QStringList{".import-documentation-1=temporary", "R.edf=new signal"};
    }

    void folderSwappedBetweenLookAndStep()
    {
        QFETCH(QString, decision);
        QFETCH(QStringList, left);
        const QString study = root + "/Study";
        const QString moved = root + "/Study-moved";
        const QString elsewhere = m_dir->path() + "/Elsewhere";
        const QMap<QString, QByteArray> ours{{"R.edf", "new signal"},
                                             {".import-documentation-0.old", "old signal"},
                                             {".import-documentation-1", "temporary"}};
        for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
            QVERIFY(QDir().mkpath(study));
            QVERIFY(kavtest::writeFileContent(study + "/" + it.key(), it.value()));
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(kavtest::writeFileContent(elsewhere + "/" + it.key(), "elsewhere's " + it.key().toUtf8()));
        }
        const QByteArray at = QFile::encodeName(study);
        QByteArray lines = "kavrolinth zip journal 1\n";
        if (decision.isEmpty()) {
            lines += "made\t" + at + "/.import-documentation-1\n";
            lines += "is\t" + at + "/.import-documentation-1\t" + identity(study + "/.import-documentation-1") + "\n";
        } else {
            // Ended after the new file took the place of the old one, which
            // waits under its backup name.
            lines += "made\t" + at + "/.import-documentation-0\n";
            lines += "is\t" + at + "/.import-documentation-0\t" + identity(study + "/R.edf") + "\n";
            lines += "is\t" + at + "/.import-documentation-0.old\t" + identity(study + "/.import-documentation-0.old")
                     + "\n";
            lines += "file\t0\t" + at + "/.import-documentation-0\t" + at + "/R.edf\t" + at
                     + "/.import-documentation-0.old\t" + identity(study + "/R.edf") + "\n";
            lines += decision.toUtf8() + "\t0\n";
        }
        const QString journal = root + "/.import-documentation.journal";
        QVERIFY(kavtest::writeFileContent(journal, lines));
        QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner));
        const QMap<QString, QByteArray> before = contents(elsewhere);
        bool swapped = false;
        {
            HookedFileSteps hooked([&] {
                swapped = QDir().rename(study, moved) && QFile::link(elsewhere, study);
            });
            QVERIFY(runStartSweep(root));
        }
        QVERIFY(swapped);
        QCOMPARE(contents(elsewhere), before);
        QStringList found;
        const QMap<QString, QByteArray> inMoved = contents(moved);
        for (auto it = inMoved.cbegin(); it != inMoved.cend(); ++it)
            found.append(it.key() + "=" + QString::fromUtf8(it.value()));
        QCOMPARE(found, left);
        QVERIFY(!QFileInfo::exists(journal));
    }

    // A file removed by the clean-up, or by the transfer before it was
    // ended, frees its inode number, which the file system may give the next
    // new file, someone else's under the same name: that file, made later,
    // is not taken for the program's and stays. Here its number is written
    // in the journal as the program would have noted the one before.
    void reusedInodeNumberIsNotTakenForTheFile_data()
    {
        QTest::addColumn<QString>("name");    // the file made under a name the journal names
        QTest::addColumn<QByteArray>("lines"); // "@" the folder, "#" the file's numbers with an earlier birth
        QTest::newRow("a temporary file's name")
            << ".import-documentation-0" << QByteArray("made\t@/.import-documentation-0\nis\t@/.import-documentation-0\t#\n");
        QTest::newRow("a replaced file's backup name, the record complete")
            << ".import-documentation-0.old"
            << QByteArray("made\t@/.import-documentation-0\nfile\t0\t@/.import-documentation-0\t@/R.edf\t"
                          "@/.import-documentation-0.old\t0\t0\nis\t@/.import-documentation-0.old\t#\nwhole\t0\n");
        QTest::newRow("a new record's place, the record undone")
            << "R.edf"
            << QByteArray("made\t@/.import-documentation-0\nis\t@/.import-documentation-0\t#\n"
                          "file\t0\t@/.import-documentation-0\t@/R.edf\t\t#\nback\t0\n");
    }

    void reusedInodeNumberIsNotTakenForTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, lines);
        const QString file = root + "/" + name;
        QVERIFY(kavtest::writeFileContent(file, "another user's"));
        struct statx status {};
        QCOMPARE(::statx(AT_FDCWD, QFile::encodeName(file).constData(), 0, STATX_INO | STATX_BTIME, &status), 0);
        if (!(status.stx_mask & STATX_BTIME))
            QSKIP("this file system keeps no times of making");
        const QByteArray numbers = QByteArray::number(quint64(makedev(status.stx_dev_major, status.stx_dev_minor)))
                                   + "\t" + QByteArray::number(quint64(status.stx_ino)) + "\t"
                                   + QByteArray::number(qint64(status.stx_btime.tv_sec) - 60) + "."
                                   + QByteArray::number(status.stx_btime.tv_nsec);
        const QString journal = root + "/.import-documentation.journal";
        lines.replace('@', QFile::encodeName(root));
        // A plan's line gives the numbers alone.
        lines.replace("\t\t#", "\t\t" + numbers.left(numbers.lastIndexOf('\t')));
        lines.replace('#', numbers);
        QVERIFY(kavtest::writeFileContent(journal, "kavrolinth zip journal 1\n" + lines));
        QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner));

        QVERIFY(runStartSweep(root));

        QCOMPARE(contents(root), (QMap<QString, QByteArray>{{name, "another user's"}}));
    }

    // A journal the clean-up does not act on, since another user could
    // have written it, is told once, with the files of the records it
    // concerns, whichever clean-up meets it first; nothing it names
    // changes. One it acts on is not told.
    void untrustedJournalIsToldOnce_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("told");
        QTest::newRow("group-writable") << "group-writable" << true;
        QTest::newRow("another user's, in a shared folder") << "another user" << true;
        QTest::newRow("in a folder open to all, naming a private folder") << "open, private below" << true;
        QTest::newRow("in a folder open to all") << "open" << false;
        QTest::newRow("the user's own") << "own" << false;
    }

    void untrustedJournalIsToldOnce()
    {
        QFETCH(QString, held);
        QFETCH(bool, told);
        if (held == "another user" && ::geteuid() != 0)
            QSKIP("a file of another user can be made by root only");
        const QString study = root + "/Study";
        QVERIFY(QDir().mkpath(study));
        QVERIFY(kavtest::writeFileContent(study + "/R.edf", "old signal"));
        QVERIFY(kavtest::writeFileContent(study + "/R.log", "old log"));
        QVERIFY(kavtest::writeFileContent(study + "/.import-documentation-0", "new signal"));
        QVERIFY(kavtest::writeFileContent(study + "/.import-documentation-1", "new log"));
        QByteArray lines = "kavrolinth zip journal 1\n";
        for (const QString &name : {".import-documentation-0", ".import-documentation-1"}) {
            const QByteArray path = QFile::encodeName(study + "/" + name);
            lines += "made\t" + path + "\nis\t" + path + "\t" + identity(study + "/" + name) + "\n";
        }
        // Planned, and ended before the first was placed.
        for (const QString &name : {"R.edf", "R.log"}) {
            const QString temporary = study + (name == "R.edf" ? "/.import-documentation-0" : "/.import-documentation-1");
            lines += "file\t0\t" + QFile::encodeName(temporary) + "\t" + QFile::encodeName(study + "/" + name) + "\t"
                     + QFile::encodeName(temporary) + ".old\t" + identity(temporary) + "\n";
        }
        const QString journal = root + "/.import-documentation.journal";
        QVERIFY(kavtest::writeFileContent(journal, lines));
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
        if (held == "group-writable")
            mode |= QFile::WriteGroup;
        if (held.startsWith("open"))
            mode |= QFile::WriteOther;
        QVERIFY(QFile::setPermissions(journal, mode));
        if (held.startsWith("open")) {
            QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0777), 0);
            QCOMPARE(::chmod(QFile::encodeName(study).constData(), held == "open" ? 0777 : 0755), 0);
        }
        if (held == "another user") {
            QCOMPARE(::chmod(QFile::encodeName(root).constData(), 01777), 0);
            QCOMPARE(::chown(QFile::encodeName(journal).constData(), kavtest::UnprivilegedUser::kNobody,
                             kavtest::UnprivilegedUser::kNobody),
                     0);
        }
        const QMap<QString, QByteArray> before = contents(root);
        QSignalSpy spy(ZipJournalNotices::instance(), &ZipJournalNotices::told);

        QVERIFY(runStartSweep(root));
        ZipJournal::sweepAround(study);
        QVERIFY(runStartSweep(root));
        QCoreApplication::processEvents();

        if (!told) {
            QCOMPARE(spy.size(), 0);
            QCOMPARE(contents(root),
                     (QMap<QString, QByteArray>{{"Study/R.edf", "old signal"}, {"Study/R.log", "old log"}}));
            return;
        }
        QCOMPARE(contents(root), before);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(),
                 ZipJournalNotices::untrustedText(journal, {study + "/R.edf", study + "/R.log"}, true));
        const QString text = spy.first().first().toString();
        QVERIFY(text.contains(journal) && text.contains(study + "/R.edf") && text.contains(study + "/R.log"));
    }

    // A journal of the program's version before, which noted no file by its
    // device and inode apart from its plan, is completed or undone as it
    // always was: here a record ended halfway, its first file placed, goes
    // back to what it was, and nothing of the import is left.
    void journalWithoutIdentitiesIsCompleted()
    {
        QVERIFY(kavtest::writeFileContent(root + "/R.edf", "new signal"));
        QVERIFY(kavtest::writeFileContent(root + "/.import-documentation-0.old", "old signal"));
        QVERIFY(kavtest::writeFileContent(root + "/R.log", "old log"));
        QVERIFY(kavtest::writeFileContent(root + "/.import-documentation-1", "new log"));
        const QByteArray at = QFile::encodeName(root);
        const QString journal = root + "/.import-documentation.journal";
        QVERIFY(kavtest::writeFileContent(
            journal, "kavrolinth zip journal 1\nmade\t" + at + "/.import-documentation-0\nmade\t" + at
                         + "/.import-documentation-1\nfile\t0\t" + at + "/.import-documentation-0\t" + at + "/R.edf\t" + at
                         + "/.import-documentation-0.old\t" + identity(root + "/R.edf") + "\nfile\t0\t" + at
                         + "/.import-documentation-1\t" + at + "/R.log\t" + at + "/.import-documentation-1.old\t"
                         + identity(root + "/.import-documentation-1") + "\n"));
        QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner));

        QVERIFY(runStartSweep(root));

        QCOMPARE(contents(root), (QMap<QString, QByteArray>{{"R.edf", "old signal"}, {"R.log", "old log"}}));
    }

    // What an import places and an export writes is on the disk before it
    // takes its place (a power cut right after must not leave an empty file
    // where the user's was): the new files and the journal before the first
    // placing, each folder placed in after the last and before the replaced
    // files go; an export's journal and signpost before its archive is
    // begun, the archive before it replaces the older one, its folder
    // after.
    void flushesComeBeforeThePlacing()
    {
        QVERIFY(kavtest::writeFileContent(root + "/R.edf", "old signal"));
        QVERIFY(kavtest::writeFileContent(root + "/R.log", "old log"));
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"R.edf", "new signal"}, {"R.log", "new log"}, {"Study/S.edf", "other"}}));
        const auto tokenless = [](QStringList steps) {
            steps.replaceInStrings(QRegularExpression("-[0-9a-z]{13}"), "-T");
            return steps;
        };
        QStringList imported;
        {
            NotingFileSteps noting;
            ZipImport import;
            QString error;
            QVERIFY(import.open(archive, &error));
            import.list(root + "/");
            ZipImport::Report report;
            QVERIFY2(import.extract(&report), qPrintable(report.text()));
            imported = tokenless(noting.steps());
        }
        QCOMPARE(imported, (QStringList{"create .import-T.journal",
                                        "create .import-T-0", "flush .import-T-0",
                                        "create .import-T-1", "flush .import-T-1",
                                        "create .import-T-2", "flush .import-T-2",
                                        "flush .import-T.journal", "flush folder Records",
                                        "link .import-T-0.old", "rename R.edf",
                                        "link .import-T-1.old", "rename R.log",
                                        "rename S.edf",
                                        "flush folder Records", "flush folder Study",
                                        "remove .import-T-0.old", "remove .import-T-1.old",
                                        "remove .import-T.journal"}));
        QCOMPARE(kavtest::fileContent(root + "/R.edf"), QByteArray("new signal"));

        const QString out = m_dir->path() + "/out";
        QVERIFY(QDir().mkpath(out));
        QVERIFY(kavtest::writeFileContent(out + "/R.zip", "an older archive"));
        QStringList exported;
        {
            NotingFileSteps noting;
            QString error;
            QStringList leftOut;
            QVERIFY2(ZipExport::write(out + "/R.zip", ZipExport::recordFiles(root, {root + "/R.edf"}), &error,
                                      &leftOut, {}, root),
                     qPrintable(error));
            exported = tokenless(noting.steps());
        }
        // The journal and its signpost name the temporary archive on the
        // disk before it is made: a power cut leaves none of it unnamed.
        QCOMPARE(exported, (QStringList{"create .export-T.where", "create .export-T.journal",
                                        "flush .export-T.where", "flush folder Records",
                                        "flush .export-T.journal", "flush folder out",
                                        "create .R.zip-T.part", "flush .R.zip-T.part", "rename R.zip",
                                        "flush folder out", "remove .export-T.journal", "remove .export-T.where"}));
    }

    // Declared sizes that add up beyond any number do not pass for a small
    // import: the free-space check refuses them before anything is written.
    void declaredSizesBeyondAnyDiskAreRefused()
    {
        const QString archive = m_dir->path() + "/in.zip";
        // Two: their sum wraps round to a negative number.
        QVERIFY(writeZip(archive, {{"a.edf", "a"}, {"b.edf", "b"}}));
        QByteArray bytes = kavtest::fileContent(archive);
        // Each entry declared as long as a 64-bit size can say, in a
        // 64-bit extra field of its central header.
        for (int at = bytes.indexOf(QByteArray("PK\x01\x02", 4)); at >= 0;
             at = bytes.indexOf(QByteArray("PK\x01\x02", 4), at + 4)) {
            qToLittleEndian(quint32(0xFFFFFFFF), bytes.data() + at + 24);
            const quint16 nameLength = qFromLittleEndian<quint16>(bytes.constData() + at + 28);
            const quint16 extraLength = qFromLittleEndian<quint16>(bytes.constData() + at + 30);
            QByteArray extra(12, '\0');
            qToLittleEndian(quint16(1), extra.data());
            qToLittleEndian(quint16(8), extra.data() + 2);
            qToLittleEndian(quint64(0x7FFFFFFFFFFFFFFFull), extra.data() + 4);
            bytes.insert(at + 46 + nameLength + extraLength, extra);
            qToLittleEndian(quint16(extraLength + 12), bytes.data() + at + 30);
            // The end record's offset of the central directory is before
            // these headers and stays; its size grows.
            const int end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
            qToLittleEndian(qFromLittleEndian<quint32>(bytes.constData() + end + 12) + 12, bytes.data() + end + 12);
        }
        QVERIFY(kavtest::writeFileContent(archive, bytes));
        ZipImport import;
        QString error;
        QVERIFY2(import.open(archive, &error), qPrintable(error));
        QVERIFY(import.listEntries(root + "/", &error));
        QCOMPARE(import.entries().size(), 2);
        QCOMPARE(import.entries().at(0).size, std::numeric_limits<qint64>::max());
        ZipImport::Report report;
        QVERIFY(!import.extract(&report));
        QVERIFY2(report.error.contains("bytes are free"), qPrintable(report.text()));
        QCOMPARE(entries(root), QStringList());
    }

    void listing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("html");
        // The confirmation's list, line by line.
        QTest::addColumn<QStringList>("lines");
        const QStringList record{"rec.edf", "rec.edf.settings", "rec.raw.bdf", "rec.log"};
        QTest::newRow("one record") << record << QStringList()
                                    << "<ul><li>rec <span style=\"color: #999\">[edf, settings, bdf, log]</li></ul>"
                                    << QStringList{"rec [edf, settings, bdf, log]"};
        QTest::newRow("override") << record << QStringList{"rec.log"}
                                  << "<ul><li><span style=\"color: #C30\">Override</span> rec <span "
                                     "style=\"color: #999\">[edf, settings, bdf, log]</li></ul>"
                                  << QStringList{"Override rec [edf, settings, bdf, log]"};
        QTest::newRow("sub-folder keys, sorted")
            << QStringList{"z.edf", "sub/a.edf", "sub/a.raw.bdf.settings", "A.xlsx"} << QStringList()
            << "<ul><li>A <span style=\"color: #999\">[xlsx]</li><li>sub/a <span style=\"color: #999\">[edf, "
               "bdf.settings]</li><li>z <span style=\"color: #999\">[edf]</li></ul>"
            << QStringList{"A [xlsx]", "sub/a [edf, bdf.settings]", "z [edf]"};
        QTest::newRow("nothing of a record")
            << QStringList{"rec.tdf", "notes.txt", "folder/"} << QStringList()
            << "<ul></ul><p>Not imported:</p><ul><li>rec.tdf: <span style=\"color: #C30\">not a record "
               "file</span></li><li>notes.txt: <span style=\"color: #C30\">not a record file</span></li></ul>"
            << QStringList{"Not imported:", "rec.tdf: not a record file", "notes.txt: not a record file"};
        QTest::newRow("pulse-range files with their record")
            << QStringList{"rec.edf", "rec-bp.csv", "rec-bp.csv.settings", "rec.edf.settings"} << QStringList()
            << "<ul><li>rec <span style=\"color: #999\">[edf, bp.csv, bp.csv.settings, settings]</li></ul>"
            << QStringList{"rec [edf, bp.csv, bp.csv.settings, settings]"};
        QTest::newRow("names are text") << QStringList{"<b>x</b>.edf"} << QStringList()
                                        << "<ul><li>&lt;b&gt;x&lt;/b&gt; <span style=\"color: #999\">[edf]</li></ul>"
                                        << QStringList{"<b>x</b> [edf]"};
    }

    void listing()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, existing);
        QFETCH(QString, html);
        QFETCH(QStringList, lines);
        QList<recordstest::ZipEntry> list;
        for (const QString &name : names)
            list.append({name, "x"});
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, list));
        for (const QString &name : existing)
            QVERIFY(recordstest::touch(root + "/" + name));
        ZipImport import;
        QString error;
        QVERIFY2(import.open(archive, &error), qPrintable(error));
        QCOMPARE(import.list(root + "/"), html);
        QCOMPARE(import.importEntries, names);
        ZipImportList shown;
        shown.setListing(import);
        QCOMPARE(shown.lines(), lines);
    }

    // Hostile names never leave the target folder, links are not followed,
    // other files are skipped; each refusal is reported by name.
    void hostileArchive()
    {
        QVERIFY(QDir().mkpath(root + "/target"));
        const QString archive = m_dir->path() + "/hostile.zip";
        QVERIFY(writeZip(archive, {{"../x.edf", "up"},
                                   {"/abs/x.edf", "absolute"},
                                   {"sub/../../x.edf", "climbs"},
                                   {"..\\..\\x.log", "backslashes"},
                                   {"C:/x.edf", "drive"},
                                   {"link.edf", "/etc/passwd", true},
                                   {"notes.txt", "other"},
                                   {"../run.sh", "#!/bin/sh", false, true},
                                   {"run.sh", "#!/bin/sh", false, true},
                                   {"../elsewhere/", ""},
                                   {"rec.edf", "signal"},
                                   {"rec.log", "log"}}));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        QStringList listed;
        m_dialogs->onDialog = [&listed](QDialog *dialog) {
            listed = dialog->findChild<ZipImportList *>("importList")->lines();
            return 1;
        };
        const QStringList outsideBefore = entries(m_dir->path());
        ImportFromZipAction(table.findItemByPath(root + "/target"), &table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));

        QVERIFY2(listed.mid(0, 2) == (QStringList{"rec [edf, log]", "Not imported:"}), qPrintable(listed.join('\n')));
        QCOMPARE(entries(root + "/target"), (QStringList{"rec.edf", "rec.log"}));
        QCOMPARE(kavtest::fileContent(root + "/target/rec.edf"), QByteArray("signal"));
        QCOMPARE(entries(m_dir->path()), outsideBefore);
        QCOMPARE(entries(root), QStringList{"target/"});
        QVERIFY(!QFileInfo::exists("/abs/x.edf"));
        // Every entry not imported, with its reason, before and after.
        const QString report = m_boxes->last().text;
        const QList<QPair<QString, QString>> refused{{"../x.edf", "leads out of the target folder"},
                                                     {"/abs/x.edf", "absolute path"},
                                                     {"sub/../../x.edf", "leads out of the target folder"},
                                                     {"..\\..\\x.log", "leads out of the target folder"},
                                                     {"C:/x.edf", "drive letter"},
                                                     {"link.edf", "symbolic link"},
                                                     {"notes.txt", "not a record file"},
                                                     {"../run.sh", "leads out of the target folder"},
                                                     {"run.sh", "a program, not a record file"},
                                                     {"../elsewhere/", "leads out of the target folder"}};
        for (const auto &[name, reason] : refused) {
            QVERIFY2(report.contains(name + ": " + reason), qPrintable(name + "\n" + report));
            QVERIFY2(listed.contains(name + ": " + reason), qPrintable(name));
        }
        QVERIFY(report.startsWith("Not imported:\n"));
        QVERIFY(table.findItemByPath(root + "/target/rec.edf") != table.findItemByPath(root + "/target"));
    }

    void archiveWithoutRecords()
    {
        const QString archive = m_dir->path() + "/other.zip";
        QVERIFY(writeZip(archive, {{"rec.tdf", "t"}, {"notes.txt", "n"}}));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(m_boxes->last().text, QString("There are no files to import in this archive\n\nNot imported:\n"
                                               "rec.tdf: not a record file\nnotes.txt: not a record file"));
        QCOMPARE(m_dialogs->dialogCount, 0);
        QCOMPARE(entries(root), QStringList());
    }

    void unreadableArchive()
    {
        const QString archive = m_dir->path() + "/bad.zip";
        QVERIFY(kavtest::writeFileContent(archive, "not a zip archive"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(m_boxes->last().text, "Cannot open:\r\n" + archive + "\r\nnot a readable zip archive");
        QCOMPARE(m_boxes->last().title, QString("File error"));
    }

    // An archive whose list of files breaks off is named with the reason,
    // not taken for one without records, and nothing of it is imported.
    void damagedListOfFiles_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("second header broken") << "header" << "its list of files is damaged after 1 of its 3 entries";
        QTest::newRow("more entries counted than listed") << "count" << "its list of files is damaged after 3 of its 5 entries";
    }

    void damagedListOfFiles()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString archive = m_dir->path() + "/damaged.zip";
        QVERIFY(writeZip(archive, {{"a.edf", "a"}, {"b.edf", "b"}, {"c.edf", "c"}}));
        QByteArray bytes = kavtest::fileContent(archive);
        if (damage == "header") {
            const int second = bytes.indexOf(QByteArray("PK\x01\x02", 4), bytes.indexOf(QByteArray("PK\x01\x02", 4)) + 4);
            QVERIFY(second > 0);
            bytes[second + 3] = 'X';
        } else {
            const int end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
            QVERIFY(end > 0);
            qToLittleEndian(quint16(5), bytes.data() + end + 8);
            qToLittleEndian(quint16(5), bytes.data() + end + 10);
        }
        QVERIFY(kavtest::writeFileContent(archive, bytes));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(m_boxes->last().text, "Cannot open:\r\n" + archive + "\r\n" + reason);
        QCOMPARE(m_boxes->last().title, QString("File error"));
        QCOMPARE(m_dialogs->dialogCount, 0);
        QCOMPARE(entries(root), QStringList());
    }

    // The archive is listed on a worker while the window's event loop goes
    // on, and the listing reaches the confirmation.
    void listedAwayFromTheWindow()
    {
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"rec.edf", "signal"}, {"rec.log", "log"}}));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        QStringList listed;
        m_dialogs->onDialog = [&listed](QDialog *dialog) {
            listed = dialog->findChild<ZipImportList *>("importList")->lines();
            return 0;
        };
        ImportFromZipAction action(table.rootItem, &table);
        QThread *listedOn = nullptr;
        QSemaphore windowTurned;
        // Holds the listing until the window's loop has turned.
        action.import.whileListing = [&] {
            listedOn = QThread::currentThread();
            windowTurned.tryAcquire(1, 20000);
        };
        bool turnedWhileListing = false;
        QTimer::singleShot(0, &table, [&] {
            turnedWhileListing = m_dialogs->dialogCount == 0;
            windowTurned.release();
        });
        action.trigger();
        QVERIFY(listedOn && listedOn != QThread::currentThread());
        QVERIFY(turnedWhileListing);
        QCOMPARE(m_dialogs->dialogCount, 1);
        QCOMPARE(listed, QStringList{"rec [edf, log]"});
    }

    // Names written with the DOS code page read wrongly as UTF-8; switching
    // the code page lists and extracts them under their real names.
    void dosCodePage()
    {
        const QString archive = m_dir->path() + "/dos.zip";
        QVERIFY(writeZip(archive, {{"запись.edf", "signal"}, {"запись.log", "log"}}, "IBM866"));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        QList<QStringList> lists;
        m_dialogs->onDialog = [&lists](QDialog *dialog) {
            auto *list = dialog->findChild<ZipImportList *>("importList");
            lists.append(list->lines());
            dialog->findChild<QComboBox *>("importCodec")->setCurrentText("IBM866");
            lists.append(list->lines());
            return 1;
        };
        ImportFromZipAction(table.rootItem, &table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        QCOMPARE(lists.size(), 2);
        QVERIFY(!lists.at(0).join('\n').contains("запись"));
        QCOMPARE(lists.at(1), QStringList{"запись [edf, log]"});
        QCOMPARE(entries(root), (QStringList{"запись.edf", "запись.log"}));
        QVERIFY(dynamic_cast<BaseItem *>(table.findItemByPath(root + "/запись.edf")) != table.rootItem);
    }

    // Files are replaced only as the listing announced; a record whose file
    // is refused keeps its old files, all of them.
    void replacesOnlyWhatWasListed()
    {
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"rec.edf", "new signal"}, {"rec.log", "new log"}, {"other.edf", "other"}}));
        QVERIFY(kavtest::writeFileContent(root + "/rec.log", "old log"));
        ZipImport import;
        QString error;
        QVERIFY(import.open(archive, &error));
        QVERIFY(import.list(root + "/").contains("Override</span> rec"));
        // Appears after the listing: not announced, so not replaced.
        QVERIFY(kavtest::writeFileContent(root + "/other.edf", "someone else's"));
        ZipImport::Report report;
        QVERIFY(!import.extract(&report));
        QCOMPARE(kavtest::fileContent(root + "/rec.log"), QByteArray("new log"));
        QCOMPARE(kavtest::fileContent(root + "/rec.edf"), QByteArray("new signal"));
        QCOMPARE(kavtest::fileContent(root + "/other.edf"), QByteArray("someone else's"));
        QCOMPARE(report.refused.size(), 1);
        QVERIFY(report.refused.at(0).startsWith("other.edf: "));
        QCOMPARE(entries(root), (QStringList{"other.edf", "rec.edf", "rec.log"}));
    }

    // A record a running recording writes is never replaced, whether the
    // recording started before the listing or while the user was asked; the
    // refusal names the file, and the archive's other records come in.
    void recordBeingRecordedIsNotReplaced_data()
    {
        QTest::addColumn<bool>("withSignal");
        QTest::addColumn<bool>("heldAtListing");
        QTest::newRow("record, recording before the listing") << true << true;
        QTest::newRow("record, recording started while asked") << true << false;
        QTest::newRow("its analysis alone") << false << true;
    }

    void recordBeingRecordedIsNotReplaced()
    {
        QFETCH(bool, withSignal);
        QFETCH(bool, heldAtListing);
        QList<recordstest::ZipEntry> archived{{"rec.edf.settings", "new analysis"}, {"other.edf", "other"}};
        if (withSignal)
            archived.insert(1, {"rec.edf", "new signal"});
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, archived));
        const QString edf = root + "/rec.edf";
        QVERIFY(kavtest::writeFileContent(edf, "recording"));
        const auto release = qScopeGuard([&] { FilesInUse::release({edf}); });
        if (heldAtListing)
            FilesInUse::hold({edf});
        ZipImport import;
        QString error;
        QVERIFY(import.open(archive, &error));
        const QString listed = import.list(root + "/");
        QCOMPARE(listed.contains("Override"), !heldAtListing);
        QVERIFY(import.replacedRecords().contains(edf) != heldAtListing);
        if (!heldAtListing)
            import.beforePlacing = [&] { FilesInUse::hold({edf}); };
        ZipImport::Report report;
        import.extract(&report);
        QCOMPARE(kavtest::fileContent(edf), QByteArray("recording"));
        QCOMPARE(entries(root), (QStringList{"other.edf", "rec.edf"}));
        QCOMPARE(report.extracted, QStringList{"other.edf"});
        QVERIFY2(report.text().contains("being recorded") && report.text().contains(QDir::toNativeSeparators(edf)),
                 qPrintable(report.text()));
    }

    // An entry that holds more than its header declares is cut off and
    // refused; its record's other files do not replace anything either, and
    // no temporary file stays behind.
    void entryLargerThanDeclaredIsRefused()
    {
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"rec.edf", QByteArray(100000, 'e')}, {"rec.log", "new log"}}));
        QVERIFY(declareSize(archive, 10));
        QVERIFY(kavtest::writeFileContent(root + "/rec.log", "old log"));
        ZipImport import;
        QString error;
        QVERIFY(import.open(archive, &error));
        import.list(root + "/");
        ZipImport::Report report;
        QVERIFY(!import.extract(&report));
        QCOMPARE(entries(root), QStringList{"rec.log"});
        QCOMPARE(kavtest::fileContent(root + "/rec.log"), QByteArray("old log"));
        QCOMPARE(report.refused.size(), 2);
        QVERIFY(report.refused.at(0).startsWith("rec.edf: "));
        QVERIFY(report.extracted.isEmpty());
    }

    // Imported files get the mode any new file of the user gets, not the
    // private one of a temporary file.
    void importedFilesTakeTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("027") << 027 << 0640;
        QTest::newRow("077") << 077 << 0600;
    }

    void importedFilesTakeTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"rec.edf", "signal"}, {"sub/rec.log", "log"}}));
        const mode_t before = ::umask(mode_t(mask));
        const auto restore = qScopeGuard([before] { ::umask(before); });
        ZipImport import;
        QString error;
        QVERIFY(import.open(archive, &error));
        import.list(root + "/");
        ZipImport::Report report;
        QVERIFY2(import.extract(&report), qPrintable(report.text()));
        for (const QString &name : {QString("rec.edf"), QString("sub/rec.log")}) {
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(root + "/" + name).constData(), &status), 0);
            QCOMPARE(int(status.st_mode & 0777), mode);
        }
    }

    // An exported archive is as readable as any new file of the user's,
    // not private like the temporary file it is written as.
    void exportedArchiveTakesTheUmask_data() { importedFilesTakeTheUmask_data(); }

    void exportedArchiveTakesTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        QVERIFY(writeRecord(root, "rec"));
        DravisoneSettings settings;
        RecordsTableWidget table(&settings);
        table.setRecordsFolder(root);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/rec.edf"))->setChecked(true);
        const QString archive = m_dir->path() + "/rec.zip";
        m_dialogs->fileAnswer = archive;
        const mode_t before = ::umask(mode_t(mask));
        const auto restore = qScopeGuard([before] { ::umask(before); });
        ExportToZipAction(&table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(archive).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 0777), mode);
        QVERIFY(m_boxes->shown().isEmpty());
    }

    // A folder of the target swapped for a link to a folder outside it,
    // after the listing (while the confirmation is shown) or while the files
    // are read: nothing is written outside, and the entries are refused
    // with the reason.
    void folderSwappedForALink_data()
    {
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("after the listing") << false;
        QTest::newRow("before the files are placed") << true;
    }

    void folderSwappedForALink()
    {
        QFETCH(bool, whileReading);
        const QString outside = m_dir->path() + "/outside";
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(root + "/sub"));
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"sub/rec.edf", "signal"}, {"sub/rec.log", "log"}, {"top.edf", "top"}}));
        ZipImport import;
        QString error;
        QVERIFY(import.open(archive, &error));
        QVERIFY(import.list(root + "/").contains("sub/rec"));
        const auto swap = [&] {
            QVERIFY(QDir().rename(root + "/sub", m_dir->path() + "/moved"));
            QVERIFY(QFile::link(outside, root + "/sub"));
        };
        if (whileReading)
            import.beforePlacing = swap;
        else
            swap();
        ZipImport::Report report;
        QVERIFY(!import.extract(&report));
        QCOMPARE(entries(outside), QStringList());
        QCOMPARE(report.extracted, QStringList{"top.edf"});
        QCOMPARE(kavtest::fileContent(root + "/top.edf"), QByteArray("top"));
        QVERIFY2(report.refused.value(0).startsWith("sub/rec.edf: "), qPrintable(report.text()));
        QVERIFY2(report.text().contains("changed since the listing") || report.text().contains("leads out of"),
                 qPrintable(report.text()));
    }

    // A nested folder swapped for a link after the listing: the entry is
    // refused and no folder of it is made through the link, whether the
    // folder existed at the listing or not.
    void nestedFolderSwappedForALink_data()
    {
        QTest::addColumn<bool>("existedAtListing");
        QTest::newRow("folder there at the listing") << true;
        QTest::newRow("folder new at the listing") << false;
    }

    void nestedFolderSwappedForALink()
    {
        QFETCH(bool, existedAtListing);
        const QString outside = m_dir->path() + "/outside";
        QVERIFY(QDir().mkpath(outside));
        if (existedAtListing)
            QVERIFY(QDir().mkpath(root + "/deep"));
        const QString archive = m_dir->path() + "/in.zip";
        QVERIFY(writeZip(archive, {{"deep/sub/inner/r.edf", "signal"}, {"top.edf", "top"}}));
        ZipImport import;
        QString error;
        QVERIFY(import.open(archive, &error));
        QVERIFY(import.list(root + "/").contains("deep/sub/inner/r"));
        if (existedAtListing)
            QVERIFY(QDir().rename(root + "/deep", m_dir->path() + "/moved"));
        QVERIFY(QFile::link(outside, root + "/deep"));

        ZipImport::Report report;
        QVERIFY(!import.extract(&report));
        QCOMPARE(entries(outside), QStringList());
        QCOMPARE(report.extracted, QStringList{"top.edf"});
        QVERIFY2(report.refused.value(0).startsWith("deep/sub/inner/r.edf: leads out of the target folder"),
                 qPrintable(report.text()));
    }

    // The folders are made one level at a time without following a link,
    // so a link that appears after the check is refused, not written through.
    void foldersAreNeverMadeThroughALink()
    {
        const QString outside = m_dir->path() + "/outside";
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(root + "/a"));
        QVERIFY(QFile::link(outside, root + "/a/b"));
        QString reason;
        QVERIFY(!ZipPathGuard::createFolders(root, root + "/a/b/c/d", &reason));
        QCOMPARE(reason, QString("would write through a symbolic link"));
        QCOMPARE(entries(outside), QStringList());
        QVERIFY(kavtest::writeFileContent(root + "/a/file", "x"));
        QVERIFY(!ZipPathGuard::createFolders(root, root + "/a/file/c", &reason));
        QCOMPARE(reason, "\"" + root + "/a/file\" is not a folder");
        QVERIFY(ZipPathGuard::createFolders(root, root + "/a/new/er", &reason));
        QCOMPARE(entries(root + "/a"), (QStringList{"b/", "file", "new/"}));
        QCOMPARE(entries(root + "/a/new"), QStringList{"er/"});
    }

    // A FIFO, a device or a link to nothing in a record's group is left
    // out of the archive and named with the reason; the export neither
    // waits for a writer nor reads without end, and the rest goes in.
    void exportLeavesOutWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("target"); // "" = a FIFO in its place
        QTest::addColumn<QString>("reason");
        QTest::newRow("settings file a FIFO") << "rec.edf.settings" << "" << "a FIFO";
        QTest::newRow("log a link to a FIFO") << "rec.log" << "FIFO" << "a FIFO";
        QTest::newRow("log a link to /dev/zero") << "rec.log" << "/dev/zero" << "a device";
        QTest::newRow("log a link to nothing") << "rec.log" << "missing" << "a link to a file that does not exist";
    }

    void exportLeavesOutWhatIsNoRegularFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QVERIFY(writeRecord(root, "rec", {".raw.bdf"}));
        QVERIFY(writeRecord(root, "other"));
        const QString path = root + "/" + file;
        QFile::remove(path);
        const QString fifo = m_dir->path() + "/pipe";
        QCOMPARE(::mkfifo(QFile::encodeName(target.isEmpty() ? path : fifo).constData(), 0600), 0);
        if (!target.isEmpty())
            QVERIFY(QFile::link(target == "FIFO" ? fifo : target == "missing" ? m_dir->path() + "/gone" : target, path));
        const QString archive = m_dir->path() + "/out.zip";
        m_dialogs->fileAnswer = archive;
        {
            kavtest::Deadline deadline(20000, "listing and exporting a record with a FIFO or a device");
            RecordsTableWidget table;
            table.setRecordsFolder(root);
            dynamic_cast<BaseItem *>(table.findItemByPath(root + "/rec.edf"))->setChecked(true);
            dynamic_cast<BaseItem *>(table.findItemByPath(root + "/other.edf"))->setChecked(true);
            ExportToZipAction(&table).trigger();
            QVERIFY(recordstest::waitForTransfers(table));
        }
        QStringList expected{"other.edf", "other.edf.settings", "rec.edf", "rec.edf.settings", "rec.raw.bdf"};
        expected.removeOne(file);
        QCOMPARE(readZip(archive).keys(), expected);
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->last().text, "The archive \"" + archive + "\" was written without these files:\n" + path
                                           + ": " + reason);
        QCOMPARE(m_desktop->requests().size(), 1);
    }

    // A record that is itself a link to a FIFO or to /dev/zero: listed once,
    // as a record; exported alone nothing is written, and the user is told
    // why.
    void recordThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a link to a FIFO") << "FIFO" << "a FIFO";
        QTest::newRow("a link to /dev/zero") << "/dev/zero" << "a device";
    }

    void recordThatIsNoRegularFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QString fifo = m_dir->path() + "/pipe";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString record = root + "/rec.edf";
        QVERIFY(QFile::link(target == "FIFO" ? fifo : target, record));
        const QString archive = m_dir->path() + "/out.zip";
        m_dialogs->fileAnswer = archive;
        {
            kavtest::Deadline deadline(20000, "listing and exporting a record that is a FIFO or a device");
            RecordsTableWidget table;
            table.setRecordsFolder(root);
            QCOMPARE(table.rootItem->childCount(), 1);
            QTreeWidgetItem *row = table.findItemByPath(record);
            QVERIFY(dynamic_cast<FileItem *>(row));
            dynamic_cast<BaseItem *>(row)->setChecked(true);
            ExportToZipAction(&table).trigger();
            QVERIFY(recordstest::waitForTransfers(table));
        }
        QVERIFY(!QFileInfo::exists(archive));
        QCOMPARE(entries(m_dir->path()), QStringList{"Records/"});
        QCOMPARE(m_boxes->last().text, "Nothing was written to \"" + archive
                                           + "\": none of the files is a regular file.\n" + record + ": " + reason);
        QVERIFY(m_desktop->requests().isEmpty());
    }

    // An archive chosen for import that is a FIFO (or a device) is never
    // opened: the user is told what it is.
    void importOfNoRegularFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << "" << "a FIFO, not a regular file";
        QTest::newRow("a link to /dev/zero") << "/dev/zero" << "a device, not a regular file";
    }

    void importOfNoRegularFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QString archive = m_dir->path() + "/in.zip";
        if (target.isEmpty())
            QCOMPARE(::mkfifo(QFile::encodeName(archive).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(target, archive));
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        m_dialogs->fileAnswer = archive;
        {
            kavtest::Deadline deadline(20000, "opening an archive that is no regular file");
            ImportFromZipAction(table.rootItem, &table).trigger();
            QVERIFY(recordstest::waitForTransfers(table));
        }
        QCOMPARE(m_boxes->last().text, "Cannot open:\r\n" + archive + "\r\n" + reason);
        QCOMPARE(m_dialogs->dialogCount, 0);
        QCOMPARE(entries(root), QStringList());
    }

    // Choosing the checked record's own file for the archive would replace
    // the record: refused with the exports' message, nothing written.
    void exportOntoTheRecordItselfIsRefused_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the signal file") << "rec.edf";
        QTest::newRow("its settings file") << "rec.edf.settings";
        QTest::newRow("its pulse-range file") << "rec-bp.csv";
    }

    void exportOntoTheRecordItselfIsRefused()
    {
        QFETCH(QString, chosen);
        QVERIFY(writeRecord(root, "rec", {"-bp.csv"}));
        const QMap<QString, QByteArray> before{{"rec.edf", kavtest::fileContent(root + "/rec.edf")},
                                               {"rec.edf.settings", kavtest::fileContent(root + "/rec.edf.settings")},
                                               {"rec-bp.csv", kavtest::fileContent(root + "/rec-bp.csv")}};
        DravisoneSettings settings;
        const QString lastFolder = settings.getLastExportFolder();
        RecordsTableWidget table(&settings);
        table.setRecordsFolder(root);
        dynamic_cast<BaseItem *>(table.findItemByPath(root + "/rec.edf"))->setChecked(true);
        m_dialogs->fileAnswer = root + "/" + chosen;
        ExportToZipAction(&table).trigger();
        QVERIFY(recordstest::waitForTransfers(table));

        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->last().text, "Этот файл относится к записи и не будет перезаписан:\n\"" + root + "/" + chosen + "\"");
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(kavtest::fileContent(root + "/" + it.key()), it.value());
        QCOMPARE(entries(root), (QStringList{"rec-bp.csv", "rec.edf", "rec.edf.settings"}));
        QVERIFY(m_desktop->requests().isEmpty());
        QCOMPARE(settings.getLastExportFolder(), lastFolder);
    }

private:
    // Gives every file below the folder `files` as its mode and every
    // folder, the folder itself too, `folders`: as a mount shows them.
    static bool setModes(const QString &folder, mode_t files, mode_t folders)
    {
        bool ok = ::chmod(QFile::encodeName(folder).constData(), folders) == 0;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (!info.isSymLink())
                ok = ::chmod(QFile::encodeName(info.filePath()).constData(), info.isDir() ? folders : files) == 0 && ok;
        }
        return ok;
    }

    // Every file below the folder made anew, with its name and content, so
    // that it has another inode number: as a stick's file system numbers
    // its files after it was mounted again.
    static bool renumber(const QString &folder)
    {
        bool ok = true;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat before {};
            struct stat after {};
            const QString copy = path + ".renumbered";
            ok = ok && ::stat(QFile::encodeName(path).constData(), &before) == 0
                 && kavtest::writeFileContent(copy, kavtest::fileContent(path))
                 && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0
                 && ::stat(QFile::encodeName(path).constData(), &after) == 0 && after.st_ino != before.st_ino;
        }
        return ok;
    }

    // Files of another user's under the names of the shape an import in the
    // folder gives its files (`count` temporary files and their backups) in
    // `subfolder`, where they are free: by relative path, with their
    // content. None where the import made no journal or no subfolder yet.
    static QMap<QString, QByteArray> plantNamesakes(const QString &folder, const QString &subfolder, int count)
    {
        QMap<QString, QByteArray> planted;
        const QStringList journals =
            QDir(folder).entryList({".import-*.journal"}, QDir::Files | QDir::Hidden | QDir::System);
        if (journals.size() != 1 || !QFileInfo(folder + "/" + subfolder).isDir())
            return planted;
        const QString token = journals.first().mid(QStringLiteral(".import-").size(), 13);
        for (int n = 0; n < count; ++n) {
            for (const QString end : {"", ".old"}) {
                const QString name = subfolder + "/.import-" + token + "-" + QString::number(n) + end;
                const QByteArray path = QFile::encodeName(folder + "/" + name);
                struct stat status {};
                if (::lstat(path.constData(), &status) == 0)
                    continue;
                const QByteArray content = "another user's " + name.toUtf8();
                if (kavtest::writeFileContent(folder + "/" + name, content)
                    && ::chown(path.constData(), kavtest::UnprivilegedUser::kNobody, kavtest::UnprivilegedUser::kNobody)
                           == 0)
                    planted.insert(name, content);
            }
        }
        return planted;
    }

    // The clean-up a start makes: the records table's sweep of its folder.
    static bool runStartSweep(const QString &folder)
    {
        RecordsTableWidget table;
        table.setRecordsFolder(folder);
        return QTest::qWaitFor([&] { return table.findChildren<ZipLeftoverSweep *>().isEmpty(); }, 20000);
    }

    // Every file and link below the folder, hidden ones too, by relative
    // path: a file with its content, a link with its target.
    static QMap<QString, QByteArray> contents(const QString &folder)
    {
        QMap<QString, QByteArray> found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            found.insert(path.mid(folder.size() + 1),
                         info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8() : kavtest::fileContent(path));
        }
        return found;
    }

    // Every file below the folder, hidden ones too, by relative path, sorted.
    static QStringList allFiles(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(folder.size() + 1));
        files.sort();
        return files;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedRecordsDialogs> m_dialogs;
    std::unique_ptr<RecordingDesktopServices> m_desktop;
    QString root;
};

QTEST_MAIN(tst_ZipTransfer)
#include "tst_ZipTransfer.moc"
