#include "RecordsTreeWidget.h"

#include "RecordsTableWidget.h"

#include <QDropEvent>
#include <QMouseEvent>

RecordsTreeWidget::RecordsTreeWidget(RecordsTableWidget *table) : QTreeWidget(table), table(table)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::MultiSelection);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setAcceptDrops(true);
    setObjectName(QStringLiteral("sortableTable"));
}

void RecordsTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // A press that starts dragging several rows must not deselect the one
    // under the pointer.
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    const bool wasSelected = item && item->isSelected();
    QTreeWidget::mousePressEvent(event);
    if (wasSelected)
        item->setSelected(true);
}

void RecordsTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_clickModifiers = event->modifiers();
    QTreeWidget::mouseReleaseEvent(event);
    m_clickModifiers = Qt::NoModifier;
}

void RecordsTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidget::dragMoveEvent(event);
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (item && (item->flags() & Qt::ItemIsDropEnabled)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void RecordsTreeWidget::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // The rows are moved here, after their files; the view must not move or
    // remove them on its own afterwards.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (!target || !(target->flags() & Qt::ItemIsDropEnabled))
        return;
    emit table->filesSelected({});
    table->moveRows(selectedItems(), target);
}
