/*
 * Builds the console window from two nested splitters, so the user can shift the room between the
 * text and the two grids and between the grids themselves; the views fill themselves.
 */
#include "GlobalConsoleTotalWidget.h"

#include "GlobalConsoleStatusWidget.h"
#include "GlobalConsoleWidget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QSplitter>

GlobalConsoleTotalWidget::GlobalConsoleTotalWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    setContentsMargins(0, 0, 0, 0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *horizontal = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(horizontal);
    m_text = new GlobalConsoleWidget(horizontal);
    horizontal->addWidget(m_text);
    auto *vertical = new QSplitter(Qt::Vertical, horizontal);
    horizontal->addWidget(vertical);
    m_averages = new GlobalConsoleStatusWidget(GlobalConsoleStatusWidget::Averages, vertical);
    m_status = new GlobalConsoleStatusWidget(GlobalConsoleStatusWidget::Status, vertical);
    vertical->addWidget(m_averages);
    vertical->addWidget(m_status);
}

void GlobalConsoleTotalWidget::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class handles the event, so directly connected slots run while the
    // window is still open.
    emit closing();
    QWidget::closeEvent(event);
}
