#pragma once

#include <QAction>
#include <QDir>

class QTreeWidgetItem;
class RecordsTableWidget;

// "Copy" on a record row: copies the record's whole group within its folder
// under the first free name "base (n)", on a worker with a progress window
// and Cancel (FileTransferJob, a child of the table), and adds the copy's
// row once it is whole.
class CopyAction : public QAction
{
    Q_OBJECT
public:
    CopyAction(QTreeWidgetItem *item, RecordsTableWidget *table);

    // Starts the copy. A refusal is reported at once, a failure as the copy
    // ends; the tree gains the row only when it succeeded.
    void copyRecord();
    // The first "base (n)", n = 1, 2, ..., that no file of the folder uses as
    // a record's base name (its ".suffix" file or any side file), and no copy
    // under way is making, so no file of the copy meets an existing one.
    static QString freeCopyName(const QString &base, const QString &suffix, const QDir &folder);

private:
    QTreeWidgetItem *m_item = nullptr;
    RecordsTableWidget *m_table = nullptr;
};
