/*
 * Registers Page* with the meta-type system and emits onResized once the base widget has handled a
 * resize.
 */
#include "Page.h"

Page::Page(DravisoneModel *model, QWidget *parent)
    : QWidget(parent), model(model), connections(QString())
{
    qRegisterMetaType<Page *>("Page*");
}

Page::~Page()
{
    connections.clear();
}

void Page::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit onResized();
}
