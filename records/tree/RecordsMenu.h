#pragma once

#include <QMenu>

class QTreeWidgetItem;
class RecordsTableWidget;

// The context menu of the records tree; its entries depend on the row under
// the pointer (null: empty space). The table runs it through
// RecordsDialogs. Entries that call the table directly carry object names
// ("addSegmentAction", "showInFolderAction", "addRecordAction",
// "removeSegmentAction", "removeAction").
class RecordsMenu : public QMenu
{
    Q_OBJECT
public:
    RecordsMenu(QTreeWidgetItem *item, RecordsTableWidget *table);

signals:
    // "Add record" on a folder or the root: the row's full path.
    void onAddRecord(QString folder);

private:
    void adopt(QAction *action);
    QAction *addEntry(const QString &name, const QString &text, const QString &icon);
};
