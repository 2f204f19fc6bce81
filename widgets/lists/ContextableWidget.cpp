/*
 * Stores the context first, so that contextChanged() receivers and onContextChanged() read the new
 * one.
 */
#include "ContextableWidget.h"

ContextableWidget::ContextableWidget(QWidget *parent) : QWidget(parent) {}

void ContextableWidget::setContext(QObject *value)
{
    context = value;
    emit contextChanged(value);
    onContextChanged();
}
