#include "PasteAction.h"

#include "RecordsTableWidget.h"
#include "RootItem.h"
#include "StyleHelper.h"

#include <QDir>
#include <QTreeWidgetItem>

PasteAction::PasteAction(QTreeWidgetItem *item, RecordsTableWidget *table)
    : QAction(table), m_item(item), m_table(table)
{
    setText(tr("Вставить"));
    setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/Images/paste.svg"), QStringLiteral("#FFF"), QStringLiteral("#303030")));
    connect(this, &QAction::triggered, this, &PasteAction::paste);
}

void PasteAction::paste()
{
    QList<QTreeWidgetItem *> rows;
    QStringList errors;
    for (const QString &path : std::as_const(m_table->clipboard)) {
        // The clipboard holds paths: a row rebuilt by a refresh since the cut
        // is found again; a record or folder gone since is reported.
        QTreeWidgetItem *row = m_table->findItemByPath(path);
        if (row && RecordsTableWidget::itemPath(row) == path && row != m_table->rootItem)
            rows.append(row);
        else
            errors.append(tr("\"%1\" no longer exists.").arg(QDir::toNativeSeparators(path)));
    }
    m_table->clipboard.clear();
    m_table->moveRows(rows, m_item ? m_item : m_table->rootItem, errors);
}
