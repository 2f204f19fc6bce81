#pragma once

#include <QAction>

class RecordsTableWidget;
class FileTransferJob;

// "Export selected files to .zip": packs the files of every checked record
// into one archive the user names, each under its folder relative to the
// records folder, then shows the archive in the file manager. The archive is
// written on a worker (FileTransferJob, a child of the table, with a progress
// window and Cancel) while the records' files are held against moving,
// renaming and removal. A failure is reported with the file and the reason;
// a failed or cancelled export leaves no archive.
class ExportToZipAction : public QAction
{
    Q_OBJECT
public:
    explicit ExportToZipAction(RecordsTableWidget *table);

    void exportToZip();

signals:
    // The archive is about to be written by `job`.
    void started(FileTransferJob *job);

private:
    RecordsTableWidget *m_table = nullptr;
};
