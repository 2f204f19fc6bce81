#include "GaugeWidget.h"

#include <QPainter>

#include <algorithm>

namespace {

// Qt's angles are in sixteenths of a degree.
constexpr int arcStart = 225 * 16;
constexpr int arcFullSpan = -270 * 16;   // clockwise

// The text needs this much height beside the arc.
constexpr int minimumTextHeight = 70;

} // namespace

GaugeWidget::GaugeWidget(QWidget *parent) : QWidget(parent) {}

void GaugeWidget::setRange(float lowest, float highest)
{
    minimum = lowest;
    maximum = highest;
    // A value limited to the old range would carry the arc past its track.
    clampValue();
    update();
}

void GaugeWidget::setValue(float newValue)
{
    value = newValue;
    clampValue();
    update();
}

void GaugeWidget::clampValue()
{
    clampedValue = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
}

void GaugeWidget::setBackgroundColor(QColor colour) { backgroundColor = colour; }
void GaugeWidget::setBarColor(QColor colour) { barColor = colour; }
void GaugeWidget::setTextColor(QColor colour) { textColor = colour; }
void GaugeWidget::setRoundColor(QColor colour) { roundColor = colour; }

void GaugeWidget::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const int m = std::min(w, h);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect square((w - m) / 2 + 1, (h - m) / 2 + 1, m - 2, m - 2);
    painter.setPen(Qt::NoPen);

    painter.setBrush(backgroundColor);
    painter.drawPie(square, arcStart, arcFullSpan);

    // A range without width leaves the arc empty rather than dividing by zero.
    const float span = maximum - minimum;
    const int valueSpan = span != 0 ? int((clampedValue - minimum) * float(arcFullSpan) / span) : 0;
    painter.setBrush(barColor);
    painter.drawPie(square, arcStart, valueSpan);

    painter.setBrush(roundColor);
    const int radius = m / 4;
    painter.drawEllipse(QPoint(w / 2, h / 2), radius, radius);

    if (h >= minimumTextHeight) {
        painter.setPen(textColor);
        painter.drawText(square, Qt::AlignCenter, QString::number(int(value)) + QStringLiteral("%"));
    }
}
