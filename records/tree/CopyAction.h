#pragma once

#include <QAction>
#include <QDir>

class QTreeWidgetItem;
class RecordsTableWidget;

// "Copy" on a record row: copies the record's whole group within its folder
// under the first free name "base (n)" and adds the copy's row.
class CopyAction : public QAction
{
    Q_OBJECT
public:
    CopyAction(QTreeWidgetItem *item, RecordsTableWidget *table);

    // The copy, reported when it fails; the tree gains the row only when it
    // succeeded.
    void copyRecord();
    // The first "base (n)", n = 1, 2, ..., that no file of the folder uses as
    // a record's base name (its ".suffix" file or any side file), so no file
    // of the copy meets an existing one.
    static QString freeCopyName(const QString &base, const QString &suffix, const QDir &folder);

private:
    QTreeWidgetItem *m_item = nullptr;
    RecordsTableWidget *m_table = nullptr;
};
