/*
 * Stacks expanders in a scroll area and keeps the number of open ones within the tab mode. A
 * header click, openTab() and closeTab() all change the expander itself, whose changedState signal
 * leads to onTabStateChanged(). Adding a tab or changing the mode runs enforceMode() over the
 * whole list instead.
 */
#include "NAccordeonWidget.h"

#include "NExpander.h"
#include "NStackPanel.h"
#include "UIHelper.h"

#include <QMetaType>
#include <QScrollArea>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

NAccordeonWidget::NAccordeonWidget(QWidget *parent)
    : QWidget(parent)
    , area(new QScrollArea)
    , panel(new NStackPanel(Qt::Vertical))
{
    // By name as well, so that the mode can travel through queued
    // connections declared with strings.
    qRegisterMetaType<NAccordeonWidget::AccordeonTabMode>("NAccordeonWidget::AccordeonTabMode");
    // The panel follows the area's width; the area scrolls it vertically.
    area->setWidgetResizable(true);
    area->setWidget(panel);
    area->setContentsMargins(0, 0, 0, 0);
    UIHelper::InsertToWidget(this, area, 0);
    setContentsMargins(0, 0, 0, 0);
}

void NAccordeonWidget::addTab(QWidget *widget, QString title)
{
    // An expander starts expanded, and its first signal is sent before the connection below
    // exists, so enforceMode() at the end has to settle it. With one tab already open in a
    // single-tab mode, the new one is closed.
    auto *tab = new NExpander(title, Qt::white, QColor(0xCC, 0xCC, 0xCC));
    tab->setInnerWidget(widget);
    tabConnections << connect(tab, &NExpander::changedState, this,
                              [this, tab](bool expanded) { onTabStateChanged(tab, expanded); });
    // A tab its owner deletes drops out of the rules.
    tabConnections << connect(tab, &QObject::destroyed, this, [this, tab] { tabs.removeOne(tab); });
    tabs.append(tab);
    panel->add(tab);
    enforceMode();
}

void NAccordeonWidget::openTab(int index)
{
    // value() gives null for an index out of range, negative ones included.
    if (NExpander *tab = tabs.value(index))
        tab->expand();
}

void NAccordeonWidget::closeTab(int index)
{
    if (NExpander *tab = tabs.value(index))
        tab->collapse();
}

void NAccordeonWidget::setTabMode(NAccordeonWidget::AccordeonTabMode newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    enforceMode();
}

void NAccordeonWidget::setHeaderStyle(QColor background, QColor border, float borderWidth)
{
    for (NExpander *tab : std::as_const(tabs))
        tab->setHeaderStyle(background, border, borderWidth);
}

void NAccordeonWidget::onTabStateChanged(NExpander *tab, bool expanded)
{
    if (expanded) {
        if (mode == AnyOne)
            return;
        for (NExpander *other : std::as_const(tabs)) {
            if (other == tab)
                continue;
            // Blocked so that this collapse does not come back into onTabStateChanged() while the
            // loop runs. Other listeners to that tab's signals do not hear of it either.
            const QSignalBlocker blocker(other);
            other->collapse();
        }
        return;
    }
    if (mode != AlwaysOne)
        return;
    // The expander stores its state before it signals, so the tab just closed no longer counts as
    // open here.
    const auto open = std::count_if(tabs.cbegin(), tabs.cend(), [](const NExpander *t) { return t->isExpanded(); });
    if (open == 0)
        tab->expand(); // the open tab cannot be closed by its own header
    else if (open > 1)
        enforceMode();
}

void NAccordeonWidget::enforceMode()
{
    if (mode == AnyOne)
        return;
    bool firstOpenSeen = false;
    // The first open tab in list order wins: with tabs 1 and 2 open out of 0 to 2, tab 1 stays
    // open and tab 2 is closed.
    for (NExpander *tab : std::as_const(tabs)) {
        if (!tab->isExpanded())
            continue;
        if (!firstOpenSeen) {
            firstOpenSeen = true;
            continue;
        }
        const QSignalBlocker blocker(tab);
        tab->collapse();
    }
    if (mode == AlwaysOne && !firstOpenSeen && !tabs.isEmpty())
        tabs.first()->expand();
}
