/*
 * Leads from the row's path through the name dialog to the disk and then the tree, each step only
 * when the one before succeeded.
 */
#include "CreateFolderAction.h"

#include "FilenameDialog.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "StyleHelper.h"

#include <QDir>

CreateFolderAction::CreateFolderAction(QTreeWidgetItem *item, RecordsTableWidget *table)
    : QAction(table), m_item(item), m_table(table)
{
    setText(tr("Создать папку"));
    setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/Images/new_folder.svg"), QStringLiteral("#FFF"), QStringLiteral("#303030")));
    connect(this, &QAction::triggered, this, &CreateFolderAction::createFolder);
}

void CreateFolderAction::createFolder()
{
    QDir folder(RecordsTableWidget::itemPath(m_item));
    FilenameDialog dialog(folder, tr("Новая папка"), QString());
    if (RecordsDialogs::current().exec(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.chosenName();
    // The disk comes first, so a failure leaves no row without a folder. mkdir() also fails when
    // the folder exists already, for example when it appeared while the dialog was open.
    if (!folder.mkdir(name)) {
        RecordsTableWidget::reportFailures(
            {tr("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(folder.filePath(name)))});
        return;
    }
    m_table->addFolderItem(m_item, name, true);
}
