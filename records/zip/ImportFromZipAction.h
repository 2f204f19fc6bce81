#pragma once

#include "ZipImport.h"

#include <QAction>

#include <functional>
#include <memory>

class ConfirmDialog;
class QTreeWidgetItem;
class RecordsTableWidget;
class FileTransferJob;

// "Import from .zip" on a folder or the root row: lists the records of an
// archive the user picks (marking those that would replace files) and the
// entries it will not import with the reason, lets the user pick the code
// page of its file names, and on confirmation lets go of the records it
// replaces (RecordsTableWidget::release), extracts into the row's folder on
// a worker (FileTransferJob, a child of the table, with a progress window and
// Cancel) and refreshes the tree. What could not be imported is reported by
// name; a cancelled import puts no file in place.
class ImportFromZipAction : public QAction
{
    Q_OBJECT
public:
    ImportFromZipAction(QTreeWidgetItem *item, RecordsTableWidget *table);

    void importFromZip();
    // Re-reads the open archive's entries; the listing as HTML.
    QString listArchive(const QString &targetFolder);

    // The confirmation of the import the last listing describes, into
    // `target`: the question, the list and the code page, which lists the
    // archive again when it changes. Not yet shown.
    std::unique_ptr<ConfirmDialog> confirmation(const QString &target);

    // The state of the import being listed and confirmed; empty between
    // imports and once its extraction has started.
    ZipImport import;

signals:
    // The confirmed import is about to be extracted by `job`.
    void started(FileTransferJob *job);

private:
    // Opens the chosen archive unless `import` has it open, runs `prepare`
    // on it and lists it for `target` on a worker, while the window goes on
    // (a progress window shows when it takes long). False with *error when
    // the archive cannot be opened or its list of files read, and with no
    // error when the application ended meanwhile; `import` is then closed.
    bool listAway(const QString &target, QString *error, const std::function<void(ZipImport &)> &prepare = {});
    // "Cannot open", the chosen archive and the reason, in a warning.
    void warnCannotRead(const QString &reason);

    QString m_archive; // chosen by the user
    QTreeWidgetItem *m_item = nullptr;
    RecordsTableWidget *m_table = nullptr;
};
