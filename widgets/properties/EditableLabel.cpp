#include "EditableLabel.h"

#include <QFontMetrics>

QSize EditableLabel::sizeHint() const
{
    const QMargins margins = textMargins();
    const int textWidth = fontMetrics().boundingRect(text()).width() + margins.left() + margins.right() + 10;
    const int floor = floorWidth >= 0 ? floorWidth : minimumWidth();
    return QSize(qMax(floor, textWidth), QLineEdit::sizeHint().height());
}

QSize EditableLabel::minimumSizeHint() const
{
    return sizeHint();
}

void EditableLabel::resizeByContents()
{
    if (floorWidth < 0)
        floorWidth = minimumWidth();
    setFixedWidth(sizeHint().width());
    if (QWidget *parent = parentWidget())
        parent->adjustSize();
}
