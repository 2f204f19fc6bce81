#pragma once

#include <QAction>

class QTreeWidgetItem;
class RecordsTableWidget;

// "Create folder" on a folder or the root row: asks for the name and adds
// the folder on disk and in the tree.
class CreateFolderAction : public QAction
{
    Q_OBJECT
public:
    CreateFolderAction(QTreeWidgetItem *item, RecordsTableWidget *table);

    void createFolder();

private:
    QTreeWidgetItem *m_item = nullptr;
    RecordsTableWidget *m_table = nullptr;
};
