#pragma once

#include <QAction>
#include <QList>

class QTreeWidgetItem;
class RecordsTableWidget;

// "Cut": puts the paths of the selected records and folders into the
// table's clipboard; nothing changes until a paste.
class CutAction : public QAction
{
    Q_OBJECT
public:
    CutAction(QList<QTreeWidgetItem *> items, RecordsTableWidget *table);

    void cut();

private:
    QList<QTreeWidgetItem *> m_items;
    RecordsTableWidget *m_table = nullptr;
};
