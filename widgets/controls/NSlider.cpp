#include "NSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

// a × b / c, truncated, for a range as wide as 64 bits: the product needs
// more than 64 bits before the division brings it back.
quint64 mulDiv(quint64 a, quint64 b, quint64 c)
{
    return quint64(static_cast<unsigned __int128>(a) * b / c);
}

// The range's width as an unsigned number, so that even the full 64-bit
// range fits.
quint64 spanOf(qlonglong low, qlonglong high)
{
    return quint64(high) - quint64(low);
}

} // namespace

NSlider::NSlider(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(30, 10);
    setCursor(Qt::PointingHandCursor);
}

void NSlider::setRange(qlonglong low, qlonglong high)
{
    minimum = std::min(low, high);
    maximum = std::max(low, high);
    position = std::clamp(position, minimum, maximum);
    update();
}

void NSlider::setPosition(qlonglong value)
{
    value = std::clamp(value, minimum, maximum);
    if (value == position)
        return;
    position = value;
    update();
}

void NSlider::setTrackColor(QColor colour)
{
    trackColor = colour;
    update();
}

void NSlider::setFillColor(QColor colour)
{
    fillColor = colour;
    update();
}

void NSlider::setHandleColor(QColor colour)
{
    handleColor = colour;
    update();
}

qlonglong NSlider::travel() const
{
    // A widget no wider than its handle would divide by zero.
    return std::max<qlonglong>(1, width() - handleWidth);
}

void NSlider::mousePressEvent(QMouseEvent *event)
{
    setMouseTracking(true);
    handleMouseAt(event->position().toPoint().x());
}

void NSlider::mouseReleaseEvent(QMouseEvent *event)
{
    handleMouseAt(event->position().toPoint().x());
    setMouseTracking(false);
}

void NSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        handleMouseAt(event->position().toPoint().x());
}

void NSlider::handleMouseAt(int x)
{
    // Limiting the mouse to the track gives the same position as limiting the
    // result to the range, and keeps the arithmetic unsigned.
    const qlonglong along = std::clamp<qlonglong>(x, 0, travel());
    const qlonglong p = qlonglong(quint64(minimum) + mulDiv(spanOf(minimum, maximum), quint64(along), quint64(travel())));
    if (p != position) {
        position = p;
        emit positionChanged(p);
    }
    update();
    emit positionClicked(position);
}

void NSlider::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const int trackWidth = w - handleWidth;
    const int half = h / 2;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(trackInset, half, trackWidth, half), trackColor);
    if (minimum >= maximum)
        return;

    const quint64 fillRoom = quint64(std::max(0, trackWidth - 2));
    const int fill = int(mulDiv(spanOf(minimum, position), fillRoom, spanOf(minimum, maximum)));
    if (fill > 0)
        painter.fillRect(QRect(trackInset + 1, half + 1, fill, half - 2), fillColor);

    const QPolygon handle({QPoint(fill, 0), QPoint(fill + handleWidth, 0), QPoint(fill + handleWidth, h / 4 + 1),
                           QPoint(fill + trackInset, half), QPoint(fill, h / 4 + 1), QPoint(fill, 0)});
    painter.setPen(QPen());
    painter.setBrush(handleColor);
    painter.drawPolygon(handle, Qt::OddEvenFill);
}
