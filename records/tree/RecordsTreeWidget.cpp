#include "RecordsTreeWidget.h"

#include "RecordsTableWidget.h"
#include "RecordsTreeDelegate.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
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
    // The one root row stays open: its arrow would cost every row of the
    // tree a step of indentation.
    setRootIsDecorated(false);
    m_delegate = new RecordsTreeDelegate(this);
    setItemDelegate(m_delegate);
    // The tree sorts its rows itself, by the header's indicator (clicks on
    // the header turn it, RecordsTableWidget sorts then): a row is added
    // where it belongs (BaseItem::insertSorted), where the view's own
    // sorting would sort all rows again after every row added.
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    // Every row is one line beside a check box (RecordsTreeDelegate): rows
    // of one height are placed without measuring those above them, which
    // in a tree of thousands of rows takes the time of a layout each.
    setUniformRowHeights(true);
}

int RecordsTreeWidget::indentationOf(QTreeWidgetItem *item) const
{
    int levels = rootIsDecorated() ? 1 : 0;
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        ++levels;
    return levels * indentation();
}

QStyleOptionViewItem RecordsTreeWidget::cellOption(QTreeWidgetItem *item, int column) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(item, column);
    QRect cell = visualRect(index);
    if (!cell.isValid()) {
        const int indent = column == 0 ? indentationOf(item) : 0;
        cell = QRect(header()->sectionViewportPosition(column) + indent, 0,
                     header()->sectionSize(column) - indent, option.fontMetrics.height());
    }
    option.rect = cell;
    return option;
}

QString RecordsTreeWidget::shownText(QTreeWidgetItem *item, int column) const
{
    if (!item)
        return QString();
    return m_delegate->shownText(cellOption(item, column), indexFromItem(item, column));
}

int RecordsTreeWidget::widthFor(QTreeWidgetItem *item, int column, const QString &text) const
{
    if (!item)
        return 0;
    const int indent = column == 0 ? indentationOf(item) : 0;
    // The parts around a text are the same in every cell of a column with
    // an icon, or without one.
    const int kind = column * 2 + (item->icon(column).isNull() ? 0 : 1);
    auto around = m_aroundWidths.constFind(kind);
    if (around == m_aroundWidths.cend())
        around = m_aroundWidths.insert(kind, m_delegate->aroundText(cellOption(item, column), indexFromItem(item, column)));
    // Free texts show their first line, names the whole.
    QHash<QString, int> &widths = column == 1 || column == 2 ? m_freeTextWidths : m_nameWidths;
    auto width = widths.constFind(text);
    if (width == widths.cend()) {
        // Rows and names come and go: a bound far above a records folder's.
        if (widths.size() > 200000)
            widths.clear();
        width = widths.insert(text, RecordsTreeDelegate::textWidth(QFontMetricsF(font()), column, text));
    }
    return indent + *around + *width + 1;
}

void RecordsTreeWidget::changeEvent(QEvent *event)
{
    // Another theme or font measures otherwise.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        m_aroundWidths.clear();
        m_nameWidths.clear();
        m_freeTextWidths.clear();
    }
    QTreeWidget::changeEvent(event);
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

void RecordsTreeWidget::keyPressEvent(QKeyEvent *event)
{
    // Without it no key opens a record: the view only reports activation.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        m_clickModifiers = event->modifiers() & ~Qt::KeypadModifier;
        emit itemClicked(currentItem(), 0);
        m_clickModifiers = Qt::NoModifier;
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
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
