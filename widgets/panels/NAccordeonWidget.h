#pragma once

#include "ConnectionHelper.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class NExpander;
class NStackPanel;
class QScrollArea;

// Titled, collapsible sections (tabs) stacked one below the other in a
// scroll area, whose opening follows a tab mode. Each tab is an NExpander
// holding one caller's widget (owned by the tab from then on).
class NAccordeonWidget : public QWidget
{
    Q_OBJECT
public:
    enum AccordeonTabMode {
        AlwaysOne = 0,      // exactly one tab open whenever there is a tab
        CollapsibleOne = 1, // at most one open; all may be closed
        AnyOne = 2,         // any number open
    };
    Q_ENUM(AccordeonTabMode)

    explicit NAccordeonWidget(QWidget *parent = nullptr);

    // Header colours of the tabs present now; tabs added later keep the
    // default header.
    void setHeaderStyle(QColor background, QColor border, float borderWidth);

    AccordeonTabMode tabMode() const { return mode; }
    int count() const { return int(tabs.size()); }
    // Null outside 0 .. count() - 1.
    NExpander *tab(int index) const { return tabs.value(index); }

public slots:
    // A new tab at the end; it stays open unless the mode closes it.
    void addTab(QWidget *widget, QString title);
    // An index outside the tabs is ignored.
    void openTab(int index);
    void closeTab(int index);
    // A different mode is enforced at once.
    void setTabMode(NAccordeonWidget::AccordeonTabMode mode);

private:
    void onTabStateChanged(NExpander *tab, bool expanded);
    void enforceMode();

    QScrollArea *area;
    NStackPanel *panel;
    QList<NExpander *> tabs;
    AccordeonTabMode mode = AlwaysOne;
    // Cut before the base class deletes the tabs, so that their going does
    // not reach the members above.
    ConnectionHelper tabConnections;
};
