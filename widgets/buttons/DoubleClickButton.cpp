/*
 * The constructors only forward; the double-click handler is the one change.
 */
#include "DoubleClickButton.h"

#include <QMouseEvent>

DoubleClickButton::DoubleClickButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
}

DoubleClickButton::DoubleClickButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

DoubleClickButton::DoubleClickButton(QWidget *parent)
    : QPushButton(parent)
{
}

void DoubleClickButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler is not called, as it would treat this as another press.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
