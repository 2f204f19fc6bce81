#pragma once

#include "BaseItem.h"

// A record: its ".edf" file with the side files named after it. Column 0
// shows the base name, 1 the patient name, 2 the comment; the column-0 data
// is the file name. Its children are the record's segments, read from the
// record's settings file when the row is made.
class FileItem : public BaseItem
{
public:
    // folderPath: the full path of the folder row the record goes under,
    // without a trailing "/"; fileName: the ".edf" file name.
    FileItem(QTreeWidget *tree, RecordsTableWidget *table, const QString &folderPath, const QString &fileName);

    // Marks the record, then its segments.
    void setChecked(bool checked) override;
};
