#include "FreeTextCellDelegate.h"

#include "ShownText.h"

void FreeTextCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = ShownText::firstLine(option->text);
}
