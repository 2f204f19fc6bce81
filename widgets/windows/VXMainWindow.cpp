/*
 * Turns three kinds of window event into signals and drops application-wide bindings on
 * destruction.
 */
#include "VXMainWindow.h"

#include "ConnectionHelper.h"
#include "StyleHelper.h"

#include <QCloseEvent>
#include <QEvent>
#include <QResizeEvent>

VXMainWindow::VXMainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("VXMainWindow"));
}

VXMainWindow::~VXMainWindow()
{
    // Runs while the child widgets still exist; the base destructor deletes them afterwards.
    ConnectionHelper::Global()->clear();
    StyleHelper::Clean();
}

void VXMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    emit resized();
}

void VXMainWindow::closeEvent(QCloseEvent *event)
{
    emit closing();
    event->accept();
}

void VXMainWindow::changeEvent(QEvent *event)
{
    // The cast is valid only for this event type, which Qt delivers as a QWindowStateChangeEvent.
    if (event->type() == QEvent::WindowStateChange)
        emit windowStateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState());
}
