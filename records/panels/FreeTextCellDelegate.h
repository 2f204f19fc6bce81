#pragma once

#include <QStyledItemDelegate>

// Draws a cell of free text (a subject, a comment) by its first line alone:
// the cell keeps the whole text for what reads the table, and a text of
// megabytes laid out at each paint would hold the window for minutes.
class FreeTextCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A cell with a tooltip shows its text as it fits the screen the
    // tooltip shows on.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
