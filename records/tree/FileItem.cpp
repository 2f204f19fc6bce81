#include "FileItem.h"

#include "RecordSummary.h"
#include "RecordsTableWidget.h"
#include "SegmentItem.h"

#include <QFileInfo>

FileItem::FileItem(QTreeWidget *tree, RecordsTableWidget *table, const QString &folderPath,
                   const QString &fileName)
    : BaseItem(tree, table, {})
{
    const RecordSummary summary(folderPath + QLatin1Char('/') + fileName);
    setText(0, QFileInfo(fileName).completeBaseName());
    setText(1, summary.getPatientName());
    setText(2, summary.getPatientComment());
    setData(0, Qt::UserRole, fileName);
    setThemeIcon(QStringLiteral(":/Images/ecg-file.svg"));
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    for (const Segment &segment : summary.segments())
        addChildWithCheckBox(new SegmentItem(tree, table, segment));
}

void FileItem::setChecked(bool checked)
{
    markChecked(checked, table->checkedRecords);
    checkChildren(checked);
}
