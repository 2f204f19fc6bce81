#pragma once

#include "BaseItem.h"
#include "Segment.h"

// A segment of a record; column 0 shows its name, the column-0 data is its
// start (the index of its first accepted RR interval).
class SegmentItem : public BaseItem
{
public:
    SegmentItem(QTreeWidget *tree, RecordsTableWidget *table, const Segment &segment);

    Segment segment() const { return m_segment; }
    void setChecked(bool checked) override;

private:
    Segment m_segment;
};
