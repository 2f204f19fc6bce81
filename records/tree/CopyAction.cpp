#include "CopyAction.h"

#include "AppHelper.h"
#include "FileTransferJob.h"
#include "FilesInUse.h"
#include "RecordGroup.h"
#include "RecordsTableWidget.h"
#include "StyleHelper.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTreeWidgetItem>

CopyAction::CopyAction(QTreeWidgetItem *item, RecordsTableWidget *table)
    : QAction(table), m_item(item), m_table(table)
{
    setText(tr("Копировать"));
    setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/Images/copy.svg"), QStringLiteral("#FFF"), QStringLiteral("#303030")));
    connect(this, &QAction::triggered, this, &CopyAction::copyRecord);
}

QString CopyAction::freeCopyName(const QString &base, const QString &suffix, const QDir &folder)
{
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
        const QString file = folder.absoluteFilePath(candidate + QLatin1Char('.') + suffix);
        // A copy still being written holds its name.
        if (!QFileInfo::exists(file) && !RecordGroup::baseInUse(folder.absolutePath(), candidate)
            && FilesInUse::heldAt(file).isEmpty())
            return candidate;
    }
}

void CopyAction::copyRecord()
{
    QElapsedTimer sinceAction;
    sinceAction.start();
    const QString path = RecordsTableWidget::itemPath(m_item);
    const QString folderPath = RecordsTableWidget::itemPath(m_item->parent());
    const QFileInfo info(path);
    const RecordGroup group(path);
    const QString newBase = freeCopyName(group.baseName(), info.suffix(), info.absoluteDir());
    RecordGroup::Transfer transfer;
    QString error;
    if (!group.planCopy(newBase, &transfer, &error)) {
        RecordsTableWidget::reportFailures({error});
        return;
    }
    // A day-long record takes seconds, from a USB stick minutes: copied on
    // a worker, and its row comes once the copy is whole. The job outlives
    // this action, which goes with the menu.
    auto *job = new FileTransferJob(m_table, tr("Копировать"), tr("Copying \"%1\"").arg(info.fileName()),
                                    sinceAction);
    job->hold(transfer.sources + transfer.targets, FilesInUse::Use::Copy);
    struct Copied
    {
        bool ok = false;
        QString error;
    };
    RecordsTableWidget *table = m_table;
    const QString copyName = newBase + QLatin1Char('.') + info.suffix();
    job->start(
        [transfer](const FileTransferJob::Step &step) {
            Copied copied;
            copied.ok = RecordGroup::copyFiles(transfer, step, false, &copied.error);
            return copied;
        },
        [table, folderPath, copyName](Copied copied) {
            if (!copied.ok) {
                // Cancelled: nothing was copied, nothing to say.
                if (!copied.error.isEmpty())
                    AppHelper::warningAside(copied.error);
                return;
            }
            // The tree may have been built again meanwhile, and list the
            // copy already.
            QTreeWidgetItem *folder = table->rowOf(folderPath);
            if (folder && !table->rowOf(folderPath + QLatin1Char('/') + copyName))
                table->addFileItem(folder, copyName);
        });
}
