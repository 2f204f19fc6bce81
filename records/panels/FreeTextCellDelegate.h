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

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
