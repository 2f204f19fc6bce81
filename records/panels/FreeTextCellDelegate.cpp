/*
 * Shortens the text of a cell only in the style option used to draw it, so the model keeps the
 * whole text.
 */
#include "FreeTextCellDelegate.h"

#include "ShownText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

void FreeTextCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Must follow the base call, which fills option->text from the model.
    option->text = ShownText::firstLine(option->text);
}

bool FreeTextCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()
        && !index.data(Qt::ToolTipRole).toString().isEmpty()) {
        // The tooltip role only decides whether a tip shows; its words come from the display role.
        // Other events and cells without a tooltip go to the base class.
        const QString tip = ShownText::tooltipText(QStringList{index.data(Qt::DisplayRole).toString()}, view,
                                                   event->globalPos());
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
