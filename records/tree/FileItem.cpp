#include "FileItem.h"

#include "RecordsTableWidget.h"
#include "SegmentItem.h"

#include <QFileInfo>

FileItem::FileItem(QTreeWidget *tree, RecordsTableWidget *table, const QString &fileName)
    : BaseItem(tree, table, {})
{
    setText(0, QFileInfo(fileName).completeBaseName());
    setData(0, Qt::UserRole, fileName);
    setThemeIcon(QStringLiteral(":/Images/ecg-file.svg"));
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
}

FileItem::~FileItem()
{
    if (table)
        table->forgetRecordRow(this);
}

void FileItem::showSummary(const RecordSummary::Shown &shown)
{
    setText(1, shown.patientName);
    setText(2, shown.patientComment);
    qDeleteAll(takeChildren());
    for (const Segment &segment : shown.segments)
        addChildWithCheckBox(new SegmentItem(tree, table, segment));
}

void FileItem::setChecked(bool checked)
{
    // The segments a check reaches are those of the file.
    table->showSummariesNow(this);
    markChecked(checked, table->checkedRecords);
    checkChildren(checked);
}
