/*
 * Stamps each segment row with a number from one counter shared by all records, from which
 * indexInRecord works out the row's place whatever order the tree shows.
 */
#include "SegmentItem.h"

#include "RecordsTableWidget.h"

namespace {
quint64 nextOrder = 0;
} // namespace

SegmentItem::SegmentItem(QTreeWidget *tree, RecordsTableWidget *table, const Segment &segment)
    : BaseItem(tree, table, {segment.name}, Kind::Segment), m_segment(segment), m_order(++nextOrder)
{
    setData(0, Qt::UserRole, segment.start);
    setThemeIcon(QStringLiteral(":/Images/segment.svg"));
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void SegmentItem::setChecked(bool checked)
{
    markChecked(checked, table->checkedSegments);
}

int SegmentItem::indexInRecord() const
{
    QTreeWidgetItem *record = parent();
    if (!record)
        return -1;
    int index = 0;
    // Siblings numbered 7, 5, 6 from top to bottom get the indexes 2, 0, 1.
    for (int i = 0; i < record->childCount(); ++i) {
        const auto *sibling = dynamic_cast<const SegmentItem *>(record->child(i));
        if (sibling && sibling != this && sibling->m_order < m_order)
            ++index;
    }
    return index;
}
