#pragma once

#include <QAction>

class QTreeWidgetItem;
class RecordsTableWidget;

// "Rename" on a record or folder row: asks for the new name, renames the
// files (a record's whole group) and then relabels the row.
class RenameAction : public QAction
{
    Q_OBJECT
public:
    RenameAction(QTreeWidgetItem *item, RecordsTableWidget *table);

    void rename();

private:
    QTreeWidgetItem *m_item = nullptr;
    RecordsTableWidget *m_table = nullptr;
};
