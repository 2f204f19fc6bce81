/*
 * Checks a rename before touching anything: the name comes from the dialog, then the group or
 * in-use check runs, and after that the table releases the path and the files are renamed. The row
 * is relabelled last, so a cancelled, refused or failed rename leaves its old text.
 */
#include "RenameAction.h"

#include "BaseItem.h"
#include "FilenameDialog.h"
#include "FileItem.h"
#include "RecordGroup.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "StyleHelper.h"

#include <QFileInfo>

RenameAction::RenameAction(QTreeWidgetItem *item, RecordsTableWidget *table)
    : QAction(table), m_item(item), m_table(table)
{
    setText(tr("Переименовать"));
    setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/Images/rename.svg"), QStringLiteral("#FFF"), QStringLiteral("#303030")));
    connect(this, &QAction::triggered, this, &RenameAction::rename);
}

void RenameAction::rename()
{
    const QString path = RecordsTableWidget::itemPath(m_item);
    const QFileInfo info(path);
    const bool record = dynamic_cast<FileItem *>(m_item) != nullptr;
    // Empty for a folder, whose name may hold dots that start no suffix.
    const QString suffix = record ? QLatin1Char('.') + info.suffix() : QString();
    FilenameDialog dialog(info.absoluteDir(), m_item->text(0), suffix);
    if (RecordsDialogs::current().exec(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.chosenName();

    // A refusal lets nothing go: the record stays open where it is shown.
    QString error;
    const RecordGroup group(path);
    // completeBaseName cuts just the last suffix: "a.b.dat" gives "a.b", so dots inside a record's
    // name survive.
    if (record ? !group.canRenameTo(QFileInfo(name).completeBaseName(), &error)
               : !RecordGroup::notInUse(path, &error)) {
        RecordsTableWidget::reportFailures({error});
        return;
    }
    m_table->release({path});
    bool ok = false;
    if (record) {
        ok = group.renameTo(QFileInfo(name).completeBaseName(), &error);
    } else {
        // absoluteDir() is the folder's parent here, and both names are resolved against it.
        ok = info.absoluteDir().rename(info.fileName(), name);
        if (!ok)
            error = tr("Cannot rename the folder \"%1\" to \"%2\".").arg(QDir::toNativeSeparators(path), name);
    }
    if (!ok) {
        m_table->keep({path});
        RecordsTableWidget::reportFailures({error});
        return;
    }
    if (auto *row = dynamic_cast<BaseItem *>(m_item))
        row->setChecked(false);
    m_table->renameItem(m_item, name);
}
