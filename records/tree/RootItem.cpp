/*
 * Builds the row whose column-0 user data is the records folder without its last character; a null
 * table gives an empty path, which chop leaves empty.
 */
#include "RootItem.h"

#include "RecordsTableWidget.h"

#include <QObject>

RootItem::RootItem(QTreeWidget *tree, RecordsTableWidget *table)
    : BaseItem(tree, table, {QObject::tr("Записи")}, Kind::Root)
{
    QString folder = table ? table->recordsFolder : QString();
    folder.chop(1); // the folder ends with "/"; paths add their own
    setData(0, Qt::UserRole, folder);
    setThemeIcon(QStringLiteral(":/icons/folder.svg"));
    setFlags(Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
}

void RootItem::setChecked(bool)
{
}
