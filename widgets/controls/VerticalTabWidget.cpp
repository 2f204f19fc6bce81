/*
 * Installs its own bar before any tab exists, as setTabBar() requires.
 */
#include "VerticalTabWidget.h"

#include "VerticalTabBar.h"

VerticalTabWidget::VerticalTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new VerticalTabBar);
    setTabPosition(QTabWidget::West);
}
