#pragma once

#include <QAction>

class QTreeWidgetItem;
class RecordsTableWidget;

// "Paste": moves the cut records and folders into the folder of the row
// under the pointer (a record or segment row: its folder; no row: the
// records folder) and empties the clipboard.
class PasteAction : public QAction
{
    Q_OBJECT
public:
    PasteAction(QTreeWidgetItem *item, RecordsTableWidget *table);

    void paste();

private:
    QTreeWidgetItem *m_item = nullptr;
    RecordsTableWidget *m_table = nullptr;
};
