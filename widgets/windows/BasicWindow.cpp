/*
 * Receivers of closing() see the event before the base handler accepts it.
 */
#include "BasicWindow.h"

#include <QCloseEvent>

BasicWindow::BasicWindow(QWidget *parent) : QMainWindow(parent) {}

void BasicWindow::closeEvent(QCloseEvent *event)
{
    emit closing(this, event);
    QMainWindow::closeEvent(event);
}
