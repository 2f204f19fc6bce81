#pragma once

#include "BaseItem.h"

// A sub-folder of the records folder; texts: its name.
class FolderItem : public BaseItem
{
public:
    FolderItem(QTreeWidget *tree, RecordsTableWidget *table, const QStringList &texts);

    QString name() const { return m_name; }
    // Marks the folder, then every row below it.
    void setChecked(bool checked) override;

private:
    QString m_name;
};
