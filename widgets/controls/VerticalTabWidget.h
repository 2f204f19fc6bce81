#pragma once

#include <QTabWidget>

// A tab widget with its tabs on the left, one below the other, their labels
// written horizontally (see VerticalTabBar).
class VerticalTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit VerticalTabWidget(QWidget *parent = nullptr);
};
