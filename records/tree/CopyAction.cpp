#include "CopyAction.h"

#include "RecordGroup.h"
#include "RecordsTableWidget.h"
#include "StyleHelper.h"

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
        if (!folder.exists(candidate + QLatin1Char('.') + suffix)
            && !RecordGroup::baseInUse(folder.absolutePath(), candidate))
            return candidate;
    }
}

void CopyAction::copyRecord()
{
    const QString path = RecordsTableWidget::itemPath(m_item);
    const QFileInfo info(path);
    const RecordGroup group(path);
    const QString newBase = freeCopyName(group.baseName(), info.suffix(), info.absoluteDir());
    QString error;
    if (!group.copyAs(newBase, &error)) {
        RecordsTableWidget::reportFailures({error});
        return;
    }
    m_table->addFileItem(m_item->parent(), newBase + QLatin1Char('.') + info.suffix());
}
