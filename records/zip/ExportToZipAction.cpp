/*
 * Turns the checked rows of the records table into one zip archive. The window's thread gathers
 * everything first: the rows in tree order, the archive name the user picks and the list of files
 * to pack. A job then writes the archive from copies of these values, and a second function
 * reports the outcome. Leaving early, with nothing checked, no name chosen or a refused name,
 * starts no job.
 */
#include "ExportToZipAction.h"

#include "AppHelper.h"
#include "DravisoneSettings.h"
#include "ExportNotice.h"
#include "MessageBoxes.h"
#include "RecordExportNames.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "StyleHelper.h"
#include "ZipExport.h"
#include "FileTransferJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTreeWidgetItemIterator>

namespace {

// The rows of a checked set in tree order, so the proposal and the archive's
// order do not depend on hashing.
QList<QTreeWidgetItem *> inTreeOrder(QTreeWidget *tree, const QSet<BaseItem *> &set)
{
    QList<QTreeWidgetItem *> rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (set.contains(dynamic_cast<BaseItem *>(*it)))
            rows.append(*it);
    }
    return rows;
}

} // namespace

ExportToZipAction::ExportToZipAction(RecordsTableWidget *table) : QAction(table), m_table(table)
{
    setText(tr("Экспорт выбранных в .zip"));
    setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/Images/export.svg"), QStringLiteral("#FFF"), QStringLiteral("#303030")));
    connect(this, &QAction::triggered, this, &ExportToZipAction::exportToZip);
}

void ExportToZipAction::exportToZip()
{
    // Checked folders do not count here: they only shape the proposed name, so a checked folder
    // without a checked record ends in the warning.
    const QList<QTreeWidgetItem *> records = inTreeOrder(m_table->tree, m_table->checkedRecords);
    if (records.isEmpty()) {
        MessageBoxRequest request;
        request.icon = QMessageBox::Warning;
        request.title = tr("Нет выбранных файлов!");
        request.text = tr("Отметьте файлы для экспорта!");
        MessageBoxes::current().exec(request);
        return;
    }
    const QList<QTreeWidgetItem *> folders = inTreeOrder(m_table->tree, m_table->checkedFolders);
    QString proposed;
    // With folder "/r/A" checked the proposal is "/r/A.zip", beside the folder; with only record
    // "/r/A/x.1.edf" it is "/r/A/x.1.zip", since completeBaseName drops just the last suffix.
    if (!folders.isEmpty()) {
        proposed = RecordsTableWidget::itemPath(folders.first()) + QStringLiteral(".zip");
    } else {
        const QFileInfo record(RecordsTableWidget::itemPath(records.first()));
        proposed = record.absolutePath() + QLatin1Char('/') + record.completeBaseName() + QStringLiteral(".zip");
    }
    const QString archive = RecordsDialogs::current().saveFileName(
        tr("Экспорт в .ZIP"), proposed, tr("Архив") + QStringLiteral(" (*.zip)"));
    if (archive.isEmpty())
        return;
    // Started after the dialog closes, so the time spent choosing a name is not counted.
    QElapsedTimer sinceChosen;
    sinceChosen.start();
    QStringList paths;
    for (QTreeWidgetItem *row : records)
        paths.append(RecordsTableWidget::itemPath(row));
    // The archive would replace the record it is made of.
    if (RecordExportNames::refuseRecordFile(paths, archive))
        return;
    // The settings may be null. The folder is remembered as soon as the name is accepted, whatever
    // becomes of the export.
    if (DravisoneSettings *settings = m_table->settings())
        settings->setLastExportFolder(QFileInfo(archive).absolutePath());

    const QList<ZipExport::File> files = ZipExport::recordFiles(m_table->recordsFolder, paths);
    // The files to hold are those that go into the archive, not just the checked records' own
    // paths.
    QStringList held;
    for (const ZipExport::File &file : files)
        held.append(file.path);
    // The job outlives this action, which goes with the menu.
    auto *job = new FileTransferJob(m_table, tr("Экспорт в .ZIP"),
                                   tr("Exporting to \"%1\"").arg(QFileInfo(archive).fileName()), sinceChosen);
    // The hold is placed before the work starts, so the files are already covered when packing
    // begins.
    job->hold(held, FilesInUse::Use::ZipExport);
    emit started(job);
    // Carries the result from the writing function to the reporting one, which receives it by
    // value.
    struct Written
    {
        bool ok = false;
        QString error;
        QStringList leftOut;
    };
    // Both functions capture copies and neither captures `this`, because the action may be gone
    // while they run.
    job->start(
        [archive, files, recordsFolder = m_table->recordsFolder](const FileTransferJob::Step &step) {
            Written written;
            written.ok = ZipExport::write(archive, files, &written.error, &written.leftOut, step, recordsFolder);
            return written;
        },
        // Told as the work ends, while the user may be at something else.
        [archive](Written written) {
            if (!written.ok) {
                // Cancelled: nothing was written, nothing to say.
                if (!written.error.isEmpty())
                    AppHelper::warningAside(written.error);
                return;
            }
            ExportNotice::announce(archive, ExportNotice::ShowInFolder);
            // Files left out do not make the export a failure: the archive is announced first,
            // then a separate warning names them, one to a line.
            if (!written.leftOut.isEmpty())
                AppHelper::warningAside(
                    tr("The archive \"%1\" was written without these files:").arg(QDir::toNativeSeparators(archive))
                    + QLatin1Char('\n') + written.leftOut.join(QLatin1Char('\n')));
        });
}
