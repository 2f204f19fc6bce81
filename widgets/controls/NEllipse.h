#pragma once

#include <QBrush>
#include <QColor>
#include <QWidget>

// An ellipse (or, as a circle, the largest circle that fits) filling the
// widget, with a brush and an optional outline drawn inside the widget.
class NEllipse : public QWidget
{
    Q_OBJECT
public:
    // Solid red without outline, on a see-through background.
    explicit NEllipse(QWidget *parent = nullptr);
    // A width or height above 0 fixes that side of the widget.
    NEllipse(QBrush brush, QColor strokeColour, float strokeWidth, int width, int height, QWidget *parent = nullptr);

    void setBrush(QBrush brush);
    // A width of 0 or less: no outline.
    void setStroke(QColor colour, float width);
    void setAsCircle(bool circle);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBrush brush{Qt::red, Qt::SolidPattern};
    QColor strokeColor{Qt::blue};
    float strokeWidth = 0;
    bool circle = false;
};
