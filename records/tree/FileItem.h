#pragma once

#include "BaseItem.h"
#include "RecordSummary.h"

// A record: its ".edf" file with the side files named after it. Column 0
// shows the base name, 1 the patient name, 2 the comment; the column-0 data
// is the file name. Its children are the record's segments. The columns 1
// and 2 and the segments come from the record's settings file
// (RecordSummary), shown once the table has read it: the row may be made
// before that, with its name alone.
class FileItem : public BaseItem
{
public:
    // fileName: the ".edf" file name.
    FileItem(QTreeWidget *tree, RecordsTableWidget *table, const QString &fileName);
    ~FileItem() override;

    // Shows the summary: the patient fields and a row for each segment, in
    // place of any shown before.
    void showSummary(const RecordSummary::Shown &shown);

    // Marks the record, then its segments (its summary shown first).
    void setChecked(bool checked) override;
};
