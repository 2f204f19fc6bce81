#include "BaseItem.h"

#include "FileItem.h"
#include "FolderItem.h"
#include "RecordsTableWidget.h"
#include "SegmentItem.h"
#include "StyleHelper.h"

#include <QCheckBox>
#include <QTreeWidget>

BaseItem::BaseItem(QTreeWidget *tree, RecordsTableWidget *table, const QStringList &texts)
    : QTreeWidgetItem(texts), tree(tree), table(table)
{
}

BaseItem::~BaseItem()
{
    connections.clear();
}

void BaseItem::markChecked(bool checked, QSet<BaseItem *> &set)
{
    setSelected(checked);
    if (auto *box = tree ? qobject_cast<QCheckBox *>(tree->itemWidget(this, 3)) : nullptr)
        box->setChecked(checked);
    if (checked)
        set.insert(this);
    else
        set.remove(this);
}

void BaseItem::checkChildren(bool checked)
{
    for (int i = 0; i < childCount(); ++i) {
        if (auto *item = dynamic_cast<BaseItem *>(child(i)))
            item->setChecked(checked);
    }
}

QTreeWidgetItem *BaseItem::addChildWithCheckBox(QTreeWidgetItem *child)
{
    addChild(child);
    RecordsTableWidget::addCheckBox(tree, child);
    return child;
}

void BaseItem::setThemeIcon(const QString &path)
{
    const auto apply = [this, path] {
        setIcon(0, StyleHelper::ColoredIcon(path, QStringLiteral("#FFF"), QStringLiteral("#303030")));
    };
    apply();
    connections << QObject::connect(StyleHelper::Instance(), &StyleHelper::changed, apply);
}

bool BaseItem::operator<(const QTreeWidgetItem &other) const
{
    const bool thisFile = dynamic_cast<const FileItem *>(this) != nullptr;
    const bool thisFolder = !thisFile && dynamic_cast<const FolderItem *>(this) != nullptr;
    const bool otherFile = dynamic_cast<const FileItem *>(&other) != nullptr;
    const bool otherFolder = !otherFile && dynamic_cast<const FolderItem *>(&other) != nullptr;
    if (thisFile && otherFolder)
        return true;
    if (thisFolder && otherFile)
        return false;
    // Segments keep their record's list order, which their indexes follow.
    const auto *thisSegment = dynamic_cast<const SegmentItem *>(this);
    const auto *otherSegment = dynamic_cast<const SegmentItem *>(&other);
    if (thisSegment && otherSegment)
        return thisSegment->creationOrder() > otherSegment->creationOrder();
    return QString::compare(text(0), other.text(0), Qt::CaseSensitive) > 0;
}
