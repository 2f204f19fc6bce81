/*
 * Builds the whole menu in the constructor, so the entries reflect the row, the selection and the
 * clipboard at the moment it opens. Dynamic casts sort the row into record, folder, root or
 * segment, and the blocks that follow add the entries for that kind. Simple entries go through
 * addEntry and call the table or emit onAddRecord; the others are action objects handed to adopt.
 * Paths are worked out up front and captured by value.
 */
#include "RecordsMenu.h"

#include "CopyAction.h"
#include "CreateFolderAction.h"
#include "CutAction.h"
#include "DesktopServices.h"
#include "ExportToZipAction.h"
#include "FileItem.h"
#include "FolderItem.h"
#include "ImportFromZipAction.h"
#include "PasteAction.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "RenameAction.h"
#include "RootItem.h"
#include "SegmentItem.h"
#include "StyleHelper.h"

#include <QUrl>

namespace {

// fromLocalFile keeps characters such as "#" or "%" in a folder's name as part of the path.
void showFolder(const QString &path)
{
    DesktopServices::current().openUrl(QUrl::fromLocalFile(path));
}

} // namespace

void RecordsMenu::adopt(QAction *action)
{
    // The menu lives only while it runs; its actions go with it.
    action->setParent(this);
    // addAction does not take ownership of an existing action, so the parent set above is what
    // frees it.
    addAction(action);
}

QAction *RecordsMenu::addEntry(const QString &name, const QString &text, const QString &icon)
{
    QAction *action = addAction(StyleHelper::ColoredIcon(icon, QStringLiteral("#FFF"), QStringLiteral("#303030")), text);
    action->setObjectName(name);
    return action;
}

RecordsMenu::RecordsMenu(QTreeWidgetItem *item, RecordsTableWidget *table) : QMenu(table)
{
    // On empty space item is null: all four casts give false and the path is empty, which leaves
    // cut, paste and export.
    const bool record = dynamic_cast<FileItem *>(item) != nullptr;
    const bool folder = dynamic_cast<FolderItem *>(item) != nullptr;
    const bool root = dynamic_cast<RootItem *>(item) != nullptr;
    const bool segment = dynamic_cast<SegmentItem *>(item) != nullptr;
    const QString path = RecordsTableWidget::itemPath(item);

    if (record) {
        connect(addEntry(QStringLiteral("addSegmentAction"), tr("Добавить отрезок"), QStringLiteral(":/Images/new_segment.svg")),
                &QAction::triggered, table, [table, item] { table->addSegment(item); });
        addSeparator();
        // A record's own path names its file, so the parent row's path is taken: for
        // "/data/a/x.edf" that is "/data/a".
        const QString parentPath = RecordsTableWidget::itemPath(item->parent());
        connect(addEntry(QStringLiteral("showInFolderAction"), tr("Показать в проводнике"), QStringLiteral(":/icons/folder.svg")),
                &QAction::triggered, table, [parentPath] { showFolder(parentPath); });
        adopt(new CopyAction(item, table));
        adopt(new RenameAction(item, table));
    }
    if (folder) {
        adopt(new CreateFolderAction(item, table));
        addSeparator();
        connect(addEntry(QStringLiteral("showInFolderAction"), tr("Показать в проводнике"), QStringLiteral(":/icons/folder.svg")),
                &QAction::triggered, table, [path] { showFolder(path); });
        adopt(new RenameAction(item, table));
    }
    if (root) {
        adopt(new CreateFolderAction(item, table));
        addSeparator();
    }
    if (folder || root) {
        connect(addEntry(QStringLiteral("addRecordAction"), tr("Добавить запись"), QStringLiteral(":/Images/plus.svg")),
                &QAction::triggered, this, [this, path] { emit onAddRecord(path); });
    }
    // With two segments either can be removed; with one the entry is absent, so the menu cannot
    // leave a record without segments.
    if (segment && item->parent() && item->parent()->childCount() > 1) {
        connect(addEntry(QStringLiteral("removeSegmentAction"), tr("Удалить отрезок"), QStringLiteral(":/Images/remove_segment.svg")),
                &QAction::triggered, table, [table, item] { table->removeSegment(item); });
    }
    if (item && !segment && !root) {
        // The selection is read when the entry is triggered and covers every selected row, not
        // only the one under the pointer.
        connect(addEntry(QStringLiteral("removeAction"), tr("Удалить"), QStringLiteral(":/Images/trash-can-outline.svg")),
                &QAction::triggered, table, [table] { table->removeSelected(table->tree->selectedItems()); });
    }
    const QList<QTreeWidgetItem *> selected = table->tree->selectedItems();
    if (!root && !selected.isEmpty())
        adopt(new CutAction(selected, table));
    if (!table->clipboard.isEmpty())
        adopt(new PasteAction(item, table));
    addSeparator();
    adopt(new ExportToZipAction(table));
    if (folder || root)
        adopt(new ImportFromZipAction(item, table));
}
