/*
 * Keeps a list of widgets in step with two nested box layouts: the inner one holds the items, the
 * outer one holds the inner layout and the trailing stretch. A widget enters list and layout in
 * add(), which also ties its destroyed signal to the list; remove() and clear() undo all three
 * before letting go. Index lookups, the count and the item padding read the list, while spacing,
 * padding and alignment go to the inner layout.
 */
#include "NStackPanel.h"

#include <QBoxLayout>

NStackPanel::NStackPanel(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , orient(orientation)
{
    const auto direction = boxOrientation();
    outerLayout = new QBoxLayout(direction, this);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout = new QBoxLayout(direction);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->addLayout(innerLayout);
    outerLayout->addStretch(100);
    setContentsMargins(0, 0, 0, 0);
}

NStackPanel::~NStackPanel()
{
    // The items die with the panel's QWidget part, after this list is gone.
    for (QWidget *widget : std::as_const(items))
        disconnect(widget, &QObject::destroyed, this, nullptr);
}

QBoxLayout::Direction NStackPanel::boxOrientation() const
{
    return orient == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
}

void NStackPanel::add(QWidget *widget)
{
    if (!widget)
        return;
    innerLayout->addWidget(widget);
    items.append(widget);
    // An item deleted by its owner must not stay behind as a dangling entry.
    connect(widget, &QObject::destroyed, this, [this, widget] { items.removeOne(widget); });
}

NStackPanel &NStackPanel::operator<<(QWidget *widget)
{
    add(widget);
    return *this;
}

QWidget *NStackPanel::at(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

int NStackPanel::count() const
{
    return int(items.size());
}

void NStackPanel::remove(QWidget *widget)
{
    // removeOne() is both the membership test and the removal, so a foreign widget keeps its
    // parent.
    if (!widget || !items.removeOne(widget))
        return;
    disconnect(widget, &QObject::destroyed, this, nullptr);
    innerLayout->removeWidget(widget);
    widget->setParent(nullptr);
}

void NStackPanel::clear()
{
    // The list is emptied before the items are touched, so code set off by hide() or setParent()
    // already sees count() at 0. The loop walks the copy.
    const QList<QWidget *> old = items;
    items.clear();
    for (QWidget *widget : old) {
        disconnect(widget, &QObject::destroyed, this, nullptr);
        innerLayout->removeWidget(widget);
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

void NStackPanel::setOrientation(Qt::Orientation orientation)
{
    // boxOrientation() reads orient, so the field has to change before the direction is taken.
    // Both layouts turn together, or the stretch would end up beside the items instead of after
    // them.
    orient = orientation;
    const auto direction = boxOrientation();
    innerLayout->setDirection(direction);
    outerLayout->setDirection(direction);
}

void NStackPanel::setPadding(int all)
{
    setPadding(all, all, all, all);
}

void NStackPanel::setPadding(int left, int top, int right, int bottom)
{
    innerLayout->setContentsMargins(left, top, right, bottom);
}

void NStackPanel::setSpacing(int spacing)
{
    innerLayout->setSpacing(spacing);
}

void NStackPanel::setItemPadding(int all)
{
    setItemPadding(all, all, all, all);
}

void NStackPanel::setItemPadding(int left, int top, int right, int bottom)
{
    for (QWidget *widget : std::as_const(items))
        widget->setContentsMargins(left, top, right, bottom);
}

void NStackPanel::setItemAlignment(QWidget *widget, Qt::Alignment alignment)
{
    if (widget)
        innerLayout->setAlignment(widget, alignment);
}

void NStackPanel::setItemAlignmentByIndex(int index, Qt::Alignment alignment)
{
    // at() turns a bad index into null, which setItemAlignment() ignores.
    setItemAlignment(at(index), alignment);
}

void NStackPanel::realign()
{
}
