#pragma once

#include <QTabBar>

// A tab bar for tabs standing one below the other on the left, with their
// labels written horizontally: each tab is as wide as an upright tab would be
// long, and its label is drawn lying flat, as an upright tab's would be.
class VerticalTabBar : public QTabBar
{
    Q_OBJECT
public:
    VerticalTabBar();

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
};
