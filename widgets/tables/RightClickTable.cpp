/*
 * Accepts right-button presses without passing them to the base class, which would change the
 * selection.
 */
#include "RightClickTable.h"

#include <QMouseEvent>

RightClickTable::RightClickTable(QWidget *parent)
    : QTableWidget(parent)
{
}

void RightClickTable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}
