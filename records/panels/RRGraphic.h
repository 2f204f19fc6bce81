#pragma once

#include <QWidget>

// A plain widget kept beside the HRV panels; it adds nothing of its own.
class RRGraphic : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
