/*
 * Paints an ellipse centred in the widget from a stored brush, stroke and circle flag. The setters
 * only store their value and ask for a repaint with update(); paintEvent works the geometry out
 * afresh from the current size, so a resize needs no code here.
 */
#include "NEllipse.h"

#include <QPainter>

#include <algorithm>

NEllipse::NEllipse(QWidget *parent) : QWidget(parent)
{
    // No painting straight to the screen: on platforms without a native
    // surface (offscreen, grabbing) such a widget would show nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

NEllipse::NEllipse(QBrush brushValue, QColor strokeColour, float stroke, int width, int height, QWidget *parent)
    : QWidget(parent), brush(std::move(brushValue)), strokeColor(strokeColour), strokeWidth(stroke)
{
    if (width > 0)
        setFixedWidth(width);
    if (height > 0)
        setFixedHeight(height);
}

void NEllipse::setBrush(QBrush value)
{
    brush = std::move(value);
    update();
}

void NEllipse::setStroke(QColor colour, float width)
{
    strokeColor = colour;
    strokeWidth = width;
    update();
}

void NEllipse::setAsCircle(bool value)
{
    circle = value;
    update();
}

void NEllipse::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    if (w <= 0 && h <= 0)
        return;
    float rx = w / 2.0f;
    float ry = h / 2.0f;
    // The shorter half side serves for both radii: a widget of 60 by 40 gives 20 and 20.
    if (circle)
        rx = ry = std::min(rx, ry);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(brush);
    if (strokeWidth > 0) {
        painter.setPen(QPen(QBrush(strokeColor), strokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // A pen straddles the outline, half its width on either side. With rx 20 and a stroke of 4
        // the radius becomes 16 and the ink reaches 18, inside the widget's edge.
        rx -= strokeWidth;
        ry -= strokeWidth;
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawEllipse(QPointF(w / 2.0f, h / 2.0f), rx, ry);
}
