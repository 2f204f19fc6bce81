#include "BaseItem.h"

#include "RecordsTableWidget.h"
#include "SegmentItem.h"
#include "StyleHelper.h"

#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>

namespace {

// The rows' icons for the light and the dark theme, each made once: a tree
// of thousands of rows asks for the same few at every refresh.
QIcon themeIcon(const QString &path)
{
    static QHash<QString, QIcon> icons[2];
    const bool dark = StyleHelper::Instance()->isDark();
    QHash<QString, QIcon> &made = icons[dark ? 1 : 0];
    auto icon = made.constFind(path);
    if (icon == made.cend())
        icon = made.insert(path, StyleHelper::ColoredIcon(path, QStringLiteral("#FFF"), QStringLiteral("#303030")));
    return *icon;
}

} // namespace

BaseItem::BaseItem(QTreeWidget *tree, RecordsTableWidget *table, const QStringList &texts, Kind kind)
    : QTreeWidgetItem(texts), tree(tree), table(table), m_kind(kind)
{
}

BaseItem::~BaseItem()
{
    connections.clear();
}

void BaseItem::markChecked(bool checked, QSet<BaseItem *> &set)
{
    setSelected(checked);
    RecordsTableWidget::setBoxChecked(this, checked);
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
    // The box first: a row of a shown tree then comes as it stays.
    RecordsTableWidget::addCheckBox(child);
    insertSorted(child);
    return child;
}

void BaseItem::insertSorted(QTreeWidgetItem *child)
{
    // After every row it does not come before, as a stable sort leaves it.
    int low = 0;
    int high = childCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (comesBefore(tree, child, this->child(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    insertChild(low, child);
}

bool BaseItem::comesBefore(const QTreeWidget *tree, const QTreeWidgetItem *a, const QTreeWidgetItem *b)
{
    const bool ascending = tree && tree->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    return ascending ? *a < *b : *b < *a;
}

void BaseItem::setThemeIcon(const QString &path)
{
    const auto apply = [this, path] { setIcon(0, themeIcon(path)); };
    apply();
    connections << QObject::connect(StyleHelper::Instance(), &StyleHelper::changed, apply);
}

bool BaseItem::operator<(const QTreeWidgetItem &other) const
{
    // A sort of a tree of thousands of rows compares them many times over:
    // the kinds are told without a cast each.
    const auto *that = dynamic_cast<const BaseItem *>(&other);
    if (that) {
        if (m_kind == Kind::Record && that->m_kind == Kind::Folder)
            return true;
        if (m_kind == Kind::Folder && that->m_kind == Kind::Record)
            return false;
        // Segments keep their record's list order, which their indexes follow.
        if (m_kind == Kind::Segment && that->m_kind == Kind::Segment)
            return static_cast<const SegmentItem *>(this)->creationOrder()
                   > static_cast<const SegmentItem *>(that)->creationOrder();
    }
    return QString::compare(text(0), other.text(0), Qt::CaseSensitive) > 0;
}
