/*
 * Forwards focus and resize events to QTextEdit first and emits the matching signal afterwards, so
 * a receiver that measures or changes the editor runs after its own handling is done.
 */
#include "TextEditAdapter.h"

TextEditAdapter::TextEditAdapter(QWidget *parent)
    : QTextEdit(parent)
{
}

TextEditAdapter::TextEditAdapter(const QString &text, QWidget *parent)
    : QTextEdit(text, parent)
{
}

void TextEditAdapter::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit focusGained();
}

void TextEditAdapter::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    emit focusLost();
}

void TextEditAdapter::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    emit resized();
}
