/*
 * Reduces the given rows to a list of distinct paths, leaving out rows that a selected ancestor
 * already covers.
 */
#include "CutAction.h"

#include "RecordsTableWidget.h"
#include "SegmentItem.h"
#include "StyleHelper.h"

#include <QTreeWidgetItem>

CutAction::CutAction(QList<QTreeWidgetItem *> items, RecordsTableWidget *table)
    : QAction(table), m_items(std::move(items)), m_table(table)
{
    setText(tr("Вырезать"));
    setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/Images/cut.svg"), QStringLiteral("#FFF"), QStringLiteral("#303030")));
    connect(this, &QAction::triggered, this, &CutAction::cut);
}

namespace {

// Rows below a selected row go with it, however deep.
bool belowSelected(QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent()) {
        if (up->isSelected())
            return true;
    }
    return false;
}

} // namespace

void CutAction::cut()
{
    // Emptied first, so a new cut replaces the former one even if no row qualifies.
    m_table->clipboard.clear();
    for (QTreeWidgetItem *item : std::as_const(m_items)) {
        // A segment stands for its record, so two segments of one record yield a single path.
        if (dynamic_cast<SegmentItem *>(item))
            item = item->parent();
        // The root has no parent and is never cut.
        if (!item || !item->parent() || belowSelected(item))
            continue;
        const QString path = RecordsTableWidget::itemPath(item);
        if (!m_table->clipboard.contains(path))
            m_table->clipboard.append(path);
    }
}
