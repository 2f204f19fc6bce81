#pragma once

#include "BaseItem.h"
#include "Segment.h"

// A segment of a record; column 0 shows its name, the column-0 data is its
// start (the index of its first accepted RR interval). Segment rows keep the
// order in which their record's analysis lists its segments, whatever their
// names, so a row and the analysis' segment of the same index are the same
// segment also from the tenth segment on.
class SegmentItem : public BaseItem
{
public:
    SegmentItem(QTreeWidget *tree, RecordsTableWidget *table, const Segment &segment);

    Segment segment() const { return m_segment; }
    void setChecked(bool checked) override;

    // The position of the segment in its record's segment list: the number
    // of segment rows of the same record made before this one. -1 without a
    // parent.
    int indexInRecord() const;
    // Rows made later have larger numbers.
    quint64 creationOrder() const { return m_order; }

private:
    Segment m_segment;
    quint64 m_order = 0;
};
