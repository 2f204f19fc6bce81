#include "FolderItem.h"

#include "RecordsTableWidget.h"

FolderItem::FolderItem(QTreeWidget *tree, RecordsTableWidget *table, const QStringList &texts)
    : BaseItem(tree, table, texts, Kind::Folder), m_name(texts.value(0))
{
    setData(0, Qt::UserRole, m_name);
    setThemeIcon(QStringLiteral(":/icons/folder.svg"));
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
}

void FolderItem::setChecked(bool checked)
{
    // The records below show their segments, which the check reaches, all at once.
    table->showSummariesNow(this);
    markChecked(checked, table->checkedFolders);
    checkChildren(checked);
}
