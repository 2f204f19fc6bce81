/*
 * Draws one or more series of numbers, kept by index, as lines or bars over one shared value
 * scale, with an optional grid, labels, header and tooltip. The setters only store state, and some
 * of them also ask for a repaint; those for colours, line widths, the fixed range, tick scales and
 * the grid pen do not, so their effect waits for the next one. paintEvent() derives everything
 * from that state: the range and scale first, then grid, data and labels from back to front.
 * event() tracks whether the mouse is inside, which decides if a tooltip may appear.
 */
#include "SimpleGraphic.h"

#include "TextHelper.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// Stands in for an index that has no entry in graphicColors.
const QColor defaultGraphicColor(0x11, 0x55, 0x99);

// Grid lines and labels closer than this are a smear, and a spacing that is
// tiny against the widget (or not a number) would keep the loops that place
// them running for ever: such a grid is left out.
constexpr float minimumTickSpacing = 1.0f;

bool drawableSpacing(float spacing)
{
    // For example, 800 points across 400 pixels with one point per tick give a spacing of 0.5, so
    // nothing is placed.
    return spacing >= minimumTickSpacing;   // false for NaN too
}

} // namespace

SimpleGraphic::SimpleGraphic(QString header, QWidget *parent)
    : QWidget(parent), header(std::move(header))
{
    clearGraphicColors();
}

void SimpleGraphic::setPoints(int index, QList<float> values, bool update)
{
    if (index < 0)
        return;
    // Replaces the list already held at this index. Passing update as false lets a caller fill
    // several graphics and repaint once.
    points.insert(index, std::move(values));
    if (update)
        this->update();
}

void SimpleGraphic::setPoints(QList<float> values, bool update)
{
    setPoints(0, std::move(values), update);
}

void SimpleGraphic::clear()
{
    // Drops only the values; colours, widths, labels and a fixed range stay for the next
    // setPoints().
    points.clear();
    update();
}

void SimpleGraphic::setGraphicColor(QColor colour, int index)
{
    if (index >= 0)
        graphicColors.insert(index, colour);
}

void SimpleGraphic::clearGraphicColors()
{
    // Colours set for higher indices go as well, and those indices then fall back to
    // defaultGraphicColor.
    graphicColors.clear();
    graphicColors.insert(0, QColor(0x11, 0x55, 0x99));
    graphicColors.insert(1, QColor(0x99, 0x55, 0x11));
    graphicColors.insert(2, QColor(0x55, 0x99, 0x11));
    graphicColors.insert(3, QColor(0xCC, 0x33, 0x00));
}

void SimpleGraphic::setGraphicWidth(int width, int index)
{
    if (index >= 0)
        graphicWidths.insert(index, float(width));
}

void SimpleGraphic::setDrawingStyle(DrawingStyle style)
{
    drawingStyle = style;
    update();
}

void SimpleGraphic::setDrawAsBars(bool bars)
{
    drawingStyle = bars ? Drawing_Bars : Drawing_Lines;
}

void SimpleGraphic::setTextGridStyle(TextGridStyle style)
{
    textGridStyle = style;
    update();
}

void SimpleGraphic::setCustomTextGrid(QList<QString> labels)
{
    customTextGrid.clear();
    for (int i = 0; i < labels.size(); ++i)
        customTextGrid.insert(float(i), labels.at(i));
    // One point per tick, so that label i stands at point i.
    horizontalTickScale = 1;
    textGridStyle = TextGrid_CustomText;
    update();
}

void SimpleGraphic::setCustomTextGrid(QMap<float, QString> labels)
{
    // The keys are tick numbers, not point numbers, and the tick scale stays as it is: with 5
    // points per tick, the label with key 3 stands at point 15.
    customTextGrid = std::move(labels);
    textGridStyle = TextGrid_CustomText;
    update();
}

void SimpleGraphic::setFixedYRange(float minimum, float maximum)
{
    fixedMinimum = minimum;
    fixedMaximum = maximum;
    // From here on the painting uses these limits instead of the range found in the values.
    fixedRangeOn = true;
}

void SimpleGraphic::setHorizontalPointTickScale(float pointsPerTick) { horizontalTickScale = pointsPerTick; }
void SimpleGraphic::setVerticalPointTickScale(float units) { verticalTickScale = units; }
void SimpleGraphic::setGridPen(QPen pen) { gridPen = pen; }
void SimpleGraphic::showTooltips(bool show) { tooltipsOn = show; }

void SimpleGraphic::setBackgroundColor(QColor colour)
{
    backgroundColor = colour;
    update();
}

void SimpleGraphic::setTextColor(QColor colour)
{
    textColor = colour;
    update();
}

void SimpleGraphic::setTextFontSize(float pixels)
{
    textFontSize = pixels;
    update();
}

void SimpleGraphic::setTextXAlignment(Qt::Alignment alignment)
{
    textXAlignment = alignment;
    update();
}

void SimpleGraphic::setHeaderTextAlignment(Qt::Alignment alignment)
{
    headerAlignment = alignment;
    update();
}

void SimpleGraphic::setBottomLineVisible(bool visible)
{
    bottomLineVisible = visible;
    update();
}

void SimpleGraphic::setZeroYTextVisible(bool visible)
{
    zeroYTextVisible = visible;
    update();
}

void SimpleGraphic::setTextXVisible(bool visible)
{
    textXVisible = visible;
    update();
}

void SimpleGraphic::setTextYVisible(bool visible)
{
    textYVisible = visible;
    update();
}

void SimpleGraphic::setTextVisible(bool bottomLabels, bool rangeLabels)
{
    textXVisible = bottomLabels;
    textYVisible = rangeLabels;
    update();
}

bool SimpleGraphic::event(QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        mouseInside = true;
    } else if (event->type() == QEvent::Leave) {
        mouseInside = false;
        // Without this the last value could stay on screen after the pointer has left.
        QToolTip::hideText();
    }
    // The event is only observed here; QWidget still handles it.
    return QWidget::event(event);
}

QString SimpleGraphic::bottomLabel(int tick) const
{
    switch (textGridStyle) {
    case TextGrid_Numeric:
        return QString::number(tick);
    case TextGrid_Time:
        return TextHelper::TimeToText(tick, false);
    case TextGrid_CustomText:
        // A tick without a label of its own gives an empty text.
        return customTextGrid.value(float(tick));
    }
    return QString();
}

void SimpleGraphic::paintEvent(QPaintEvent *)
{
    // The pointer is read afresh at each repaint, so the tooltip needs no position stored from
    // mouse events.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    QPainter painter(this);
    if (!painter.isActive())
        return;
    QFont font = painter.font();
    font.setPixelSize(int(textFontSize));
    painter.setFont(font);
    // Taken after the font is set, because the label strip and the label widths are measured with
    // it.
    const QFontMetricsF metrics(painter.fontMetrics());
    const float th = float(metrics.height());

    const float W = float(width());
    const float H = float(height());
    // The bottom labels take one text line off the plot: 200 high with a line of 16 leaves 184.
    const float plotH = textXVisible ? H - th : H;

    // Comes before the early return below, so a widget without values still shows its background.
    painter.fillRect(rect(), backgroundColor);

    // Only graphics with values count: an empty list gives neither a range
    // nor a width per point.
    qsizetype count = 0;
    float min = 0;
    float max = 0;
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        if (it->isEmpty())
            continue;
        // The longest list sets the horizontal step; shorter graphics end further to the left.
        count = std::max(count, it->size());
        const auto [lowest, highest] = std::minmax_element(it->cbegin(), it->cend());
        min = *lowest;
        max = *highest;
    }
    // A count of 0 must not get past here, as the step is a division by it.
    if (width() < 10 || height() < 10 || count == 0)
        return;
    if (fixedRangeOn) {
        min = fixedMinimum;
        max = fixedMaximum;
    }
    // A flat range has no scale: widen it so that the level sits in the middle.
    if (max == min) {
        min -= 1;
        max += 1;
    }

    // With a range of 0 ... 50 and a plot 200 high a unit is 4 pixels, and the value 20 lies at y
    // = 200 - 80 = 120, as y grows downwards.
    const float scaleY = plotH / (max - min);
    const float stepX = W / float(count);
    const auto yOf = [&](float v) { return plotH - (v - min) * scaleY; };

    // The zero level is the plot's bottom unless zero lies strictly inside the range. For -10 ...
    // 30 and a height of 200 the scale is 5, so zero is at 200 - 50 = 150 and gets a line of its
    // own.
    float zeroY = plotH;
    if (min < 0 && max > 0) {
        zeroY = plotH + scaleY * min;
        painter.setPen(QPen());
        painter.drawLine(0, int(zeroY), width(), int(zeroY));
    }

    if (horizontalTickScale > 0) {
        const float spacing = stepX * horizontalTickScale;
        if (drawableSpacing(spacing)) {
            painter.setPen(gridPen);
            for (int i = 0; i * spacing <= W; ++i)
                painter.drawLine(QLineF(i * spacing, 0, i * spacing, plotH));
        }
    }
    if (bottomLineVisible) {
        painter.setPen(gridPen);
        // One pixel up, because without bottom labels plotH is the widget's height and a line
        // there would fall outside.
        painter.drawLine(QLineF(0, plotH - 1, W, plotH - 1));
    }
    if (verticalTickScale > 0) {
        const float spacing = scaleY * verticalTickScale;
        if (drawableSpacing(spacing)) {
            painter.setPen(gridPen);
            // Counts upwards from the zero level, so the lines mark multiples of the tick scale
            // whenever zero is in the range.
            for (int i = 0; zeroY - i * spacing > 0; ++i)
                painter.drawLine(QLineF(0, zeroY - i * spacing, W, zeroY - i * spacing));
        }
    }

    // Only slanted lines gain from smoothing; bars keep their sharp edges.
    if (drawingStyle == Drawing_Lines)
        painter.setRenderHint(QPainter::Antialiasing, true);

    // Wide enough bars leave a pixel free on either side: a step of 10 gives a bar of 8 starting
    // at 1. At 4 pixels or less they touch.
    const bool barsHaveGap = stepX > 4;
    const float barWidth = barsHaveGap ? stepX - 2 : stepX;
    const float barOffset = barsHaveGap ? 1 : 0;
    const bool wantTooltip = tooltipsOn && mouseInside;
    bool tooltipFound = false;
    QString tooltip;
    // The first hit is kept, so where several graphics overlap under the pointer the one with the
    // lowest index gives the text.
    const auto offerTooltip = [&](bool hit, const QString &text) {
        if (wantTooltip && !tooltipFound && hit) {
            tooltipFound = true;
            tooltip = text;
        }
    };

    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        const QList<float> &values = *it;
        const qsizetype n = values.size();
        if (n < 1)
            continue;
        const QColor colour = graphicColors.value(it.key(), defaultGraphicColor);
        switch (drawingStyle) {
        case Drawing_Bars:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            for (qsizetype i = 0; i < n; ++i) {
                const float x = barOffset + i * stepX;
                const float y = yOf(values[i]);
                // At least a pixel wide, so that bars stay visible when there are more points than
                // pixels.
                const float w = std::max(1.0f, barWidth);
                painter.drawRect(QRectF(x, y, w, plotH - y));
                // The whole column counts as a hit, not just the bar, so a very low bar can be
                // pointed at too. Asking wantTooltip first saves making a text for each value when
                // none is wanted.
                if (wantTooltip)
                    offerTooltip(QRectF(x, 0, w, plotH).toRect().contains(cursor), QString::number(values[i], 'g', 6));
            }
            break;
        case Drawing_SeparateBars:
        case Drawing_SeparateBarsLocalValue: {
            const bool withText = drawingStyle == Drawing_SeparateBarsLocalValue;
            const QString suffix = withText ? QStringLiteral("%") : QString();
            for (qsizetype j = 0; j < n; ++j) {
                const float x = barOffset + j * stepX;
                const float y = yOf(values[j]);
                // Rounded to a whole number: 41.6 reads "42", or "42%" in the local value style.
                const QString text = QString::number(values[j], 'f', 0) + suffix;
                painter.setPen(Qt::NoPen);
                // The colour goes by the bar's place in the list here, not by the graphic's index.
                painter.setBrush(graphicColors.value(int(j), defaultGraphicColor));
                painter.drawRect(QRectF(x, y, barWidth, plotH - y));
                if (withText) {
                    painter.setPen(textColor);
                    painter.drawText(QRectF(x, 0, barWidth, plotH), Qt::AlignCenter, text);
                }
                if (wantTooltip)
                    offerTooltip(QRectF(x, 0, barWidth, plotH).toRect().contains(cursor), text);
            }
            break;
        }
        case Drawing_Lines: {
            painter.setPen(QPen(colour, int(graphicWidths.value(it.key(), 2))));
            painter.setBrush(Qt::NoBrush);
            QPointF previous(0, yOf(values[0]));
            offerTooltip(cursor.x() == 0, QString::number(values[0], 'g', 6));
            for (qsizetype i = 1; i < n; ++i) {
                // Keeps the line on the widget: a value above a fixed maximum runs along the top
                // edge.
                const QPointF current(i * stepX, std::clamp(yOf(values[i]), 0.0f, H));
                painter.drawLine(previous, current);
                previous = current;
                offerTooltip(float(cursor.x()) == i * stepX, QString::number(values[i], 'g', 6));
            }
            break;
        }
        }
    }
    // Shown once, after the loop has settled on a single text.
    if (tooltipFound)
        QToolTip::showText(QCursor::pos(), tooltip);

    painter.setBrush(Qt::NoBrush);
    if (horizontalTickScale > 0 && textXVisible) {
        const float spacing = stepX * horizontalTickScale;
        if (drawableSpacing(spacing)) {
            painter.setPen(textColor);
            int tick = 0;
            // Tested at the end, so the label of tick 0 is drawn whatever the spacing.
            do {
                const float x = tick * spacing;
                const QString text = bottomLabel(tick);
                const float w = float(metrics.horizontalAdvance(text)) + 2;
                // At least as wide as the spacing, so the alignment works across the tick's whole
                // place, and a longer label still has room.
                painter.drawText(QRectF(x + 1, plotH, std::max(w, spacing), th), int(textXAlignment), text);
                // A label wider than its spacing takes the next place too.
                tick += w > spacing ? 2 : 1;
            } while (tick * spacing < W);
        }
    }

    // The range's top and bottom are left out in the style that writes a value on each bar.
    if (textYVisible && drawingStyle != Drawing_SeparateBarsLocalValue) {
        painter.setPen(textColor);
        painter.drawText(QRectF(0, 0, 200, th), QString::number(max, 'f', 2));
        // Despite the switch's name, this text is the range's minimum, which need not be zero.
        if (zeroYTextVisible)
            painter.drawText(QRectF(0, plotH - th, 200, th), QString::number(min, 'f', 2));
    }

    // Drawn last and across the full width, so the header lies over the graphics and takes no
    // height from the plot.
    if (!header.isEmpty()) {
        painter.setPen(textColor);
        painter.drawText(QRectF(0, 0, W, th), int(headerAlignment), header);
    }
}
