/*
 * Paints a filled and optionally outlined rectangle from a stored brush and pen, and can hold one
 * child widget in a grid made on first use. The setters change the stored state and ask for a
 * repaint. paintEvent() then chooses between a plain rectangle, Qt's rounded rectangle for equal
 * radii and the path from outline() for unequal ones.
 */
#include "NRectangle.h"

#include "UIHelper.h"

#include <QGridLayout>
#include <QPainter>

NRectangle::NRectangle(QColor background, QWidget *parent)
    : QFrame(parent)
    , backgroundColour(background)
    , brush(background, Qt::SolidPattern)
{
}

NRectangle::NRectangle(QColor background, QColor border, unsigned short borderWidth, QWidget *parent)
    : NRectangle(background, parent)
{
    setBorder(border, borderWidth);
}

NRectangle::NRectangle(QColor background, int fixedWidth, int fixedHeight, QWidget *parent)
    : NRectangle(background, parent)
{
    if (fixedWidth > 0)
        setFixedWidth(fixedWidth);
    if (fixedHeight > 0)
        setFixedHeight(fixedHeight);
}

void NRectangle::setBackground(QColor background)
{
    backgroundColour = background;
    brush = QBrush(background, Qt::SolidPattern);
    update();
}

void NRectangle::setBorderColor(QColor colour)
{
    borderColour = colour;
    // The pen starts as NoPen, so there is no outline until this has run once.
    pen = QPen(colour, 1, Qt::SolidLine);
    update();
}

void NRectangle::setBorder(QColor colour, unsigned short width)
{
    borderWidthValue = width;
    setBorderColor(colour);
}

void NRectangle::setBorderRadius(int radius)
{
    setBorderRadius(radius, radius, radius, radius);
}

void NRectangle::setBorderRadius(int topLeft, int topRight, int bottomRight, int bottomLeft)
{
    topLeftRadius = qMax(0, topLeft);
    topRightRadius = qMax(0, topRight);
    bottomRightRadius = qMax(0, bottomRight);
    bottomLeftRadius = qMax(0, bottomLeft);
    // Both flags are worked out here so that painting only reads them. Four zero radii are uniform
    // too, which is why paintEvent() tests rounded first.
    rounded = topLeftRadius > 0 || topRightRadius > 0 || bottomRightRadius > 0 || bottomLeftRadius > 0;
    uniform = topLeftRadius == topRightRadius && topLeftRadius == bottomRightRadius
              && topLeftRadius == bottomLeftRadius;
    update();
}

QColor NRectangle::background() const
{
    return backgroundColour;
}

QColor NRectangle::borderColor() const
{
    return borderColour;
}

unsigned short NRectangle::borderWidth() const
{
    return borderWidthValue;
}

void NRectangle::addWidget(QWidget *widget)
{
    if (!innerGrid) {
        innerGrid = new QGridLayout(this);
        innerGrid->setContentsMargins(0, 0, 0, 0);
    }
    // Taken out before the grid is cleared, so that adding the widget already shown does not
    // delete it.
    if (widget)
        innerGrid->removeWidget(widget);
    UIHelper::ClearLayout(innerGrid, false);
    innerWidget = widget;
    if (widget)
        innerGrid->addWidget(widget, 0, 0);
}

QGridLayout *NRectangle::innerLayout() const
{
    return innerGrid;
}

QPainterPath NRectangle::outline(int w, int h)
{
    const QSize size(w, h);
    const int radii[4] = {topLeftRadius, topRightRadius, bottomRightRadius, bottomLeftRadius};
    // The cached radii start at -1, which no radius can be after the setter's clamping, so the
    // first call builds the path.
    if (size == cachedSize && std::equal(radii, radii + 4, cachedRadii))
        return cachedShape;

    const int tl = topLeftRadius, tr = topRightRadius, br = bottomRightRadius, bl = bottomLeftRadius;
    // Each band is as thick as the larger of its two corners. For w = 100, h = 60 and radii 10, 0,
    // 20, 5 clockwise from the top left, left is 10, right 20, top 10 and bottom 20, which leaves
    // a centre of 70 x 30 at (10, 10).
    const int left = qMax(tl, bl), right = qMax(tr, br), top = qMax(tl, tr), bottom = qMax(bl, br);
    QPainterPath path;
    // The circles and bands overlap; under the default odd-even rule the overlaps would become
    // holes.
    path.setFillRule(Qt::WindingFill);
    if (left > 0) {
        path.addRect(0, tl, left, h - bl - tl);
        if (tl > 0)
            path.addEllipse(0, 0, 2 * tl, 2 * tl);
        if (bl > 0)
            path.addEllipse(0, h - 2 * bl, 2 * bl, 2 * bl);
    }
    if (right > 0) {
        path.addRect(w - right, tr, right, h - br - tr);
        if (tr > 0)
            path.addEllipse(w - 2 * tr, 0, 2 * tr, 2 * tr);
        if (br > 0)
            path.addEllipse(w - 2 * br, h - 2 * br, 2 * br, 2 * br);
    }
    path.addRect(tl, 0, w - tr - tl, top);
    path.addRect(bl, h - bottom, w - br - bl, bottom);
    path.addRect(left, top, w - right - left, h - bottom - top);

    // Merges the pieces into one contour; otherwise the pen would also draw their edges inside the
    // shape.
    cachedShape = path.simplified();
    cachedSize = size;
    std::copy(radii, radii + 4, cachedRadii);
    return cachedShape;
}

void NRectangle::paintEvent(QPaintEvent *)
{
    if (width() <= 1 && height() <= 1)
        return;
    QPainter painter(this);
    painter.setPen(pen);
    painter.setBrush(brush);
    // A one-pixel pen covers one pixel more than the rectangle's size, so a widget 100 wide draws
    // 99 and its right edge falls on the last pixel column.
    const int w = width() - 1;
    const int h = height() - 1;
    if (!rounded) {
        painter.drawRect(0, 0, w, h);
        return;
    }
    // Puts the antialiased outline on pixel centres; on whole coordinates it would be smeared over
    // two pixels.
    painter.translate(0.5, 0.5);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (uniform)
        painter.drawRoundedRect(QRectF(0, 0, w, h), topLeftRadius, topLeftRadius, Qt::AbsoluteSize);
    else
        painter.drawPath(outline(w, h));
}
