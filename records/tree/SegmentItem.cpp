#include "SegmentItem.h"

#include "RecordsTableWidget.h"

SegmentItem::SegmentItem(QTreeWidget *tree, RecordsTableWidget *table, const Segment &segment)
    : BaseItem(tree, table, {segment.name}), m_segment(segment)
{
    setData(0, Qt::UserRole, segment.start);
    setThemeIcon(QStringLiteral(":/Images/segment.svg"));
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void SegmentItem::setChecked(bool checked)
{
    markChecked(checked, table->checkedSegments);
}
