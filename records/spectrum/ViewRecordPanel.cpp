/*
 * Stores either end of the range and calls onRangeChanged(), even for an unchanged value.
 */
#include "ViewRecordPanel.h"

ViewRecordPanel::ViewRecordPanel(QWidget *parent)
    : QWidget(parent)
{
}

void ViewRecordPanel::setStartMs(int ms)
{
    m_startMs = ms;
    onRangeChanged();
}

void ViewRecordPanel::setEndMs(int ms)
{
    m_endMs = ms;
    onRangeChanged();
}
