#include "FileItem.h"

#include "RecordsTableWidget.h"
#include "SegmentItem.h"
#include "ShownText.h"

#include <QFileInfo>

#include <algorithm>

FileItem::FileItem(QTreeWidget *tree, RecordsTableWidget *table, const QString &fileName)
    : BaseItem(tree, table, {}, Kind::Record)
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
    setText(1, ShownText::kept(shown.patientName));
    setText(2, ShownText::kept(shown.patientComment));
    qDeleteAll(takeChildren());
    // All in one insertion, each with its box: a shown tree lays them out once.
    QList<QTreeWidgetItem *> segments;
    segments.reserve(shown.segments.size());
    for (const Segment &segment : shown.segments) {
        auto *row = new SegmentItem(tree, table, segment);
        RecordsTableWidget::addCheckBox(row);
        segments.append(row);
    }
    // In the tree's order, as a sort would leave them.
    std::stable_sort(segments.begin(), segments.end(),
                     [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return comesBefore(tree, a, b); });
    addChildren(segments);
}

void FileItem::setChecked(bool checked)
{
    // The segments a check reaches are those of the file.
    table->showSummariesNow(this);
    markChecked(checked, table->checkedRecords);
    checkChildren(checked);
}
