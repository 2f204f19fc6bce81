/*
 * Lets QLineEdit finish its own focus handling before each signal, so receivers find the event
 * already processed.
 */
#include "LineEditAdapter.h"

LineEditAdapter::LineEditAdapter(QWidget *parent)
    : QLineEdit(parent)
{
}

void LineEditAdapter::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void LineEditAdapter::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}
