#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPen>
#include <QString>
#include <QWidget>

// A small chart that draws every stored value across the full width: one or
// more series ("graphics", each under an integer index) as polylines or bars,
// over an optional grid, with numeric, time or custom labels along the bottom,
// the top and bottom of the vertical range at the left and a header line. No
// axes, no legend, no scrolling.
//
// Setters that change what is shown repaint, except those marked otherwise:
// a caller that changes several things at once calls update() itself.
//
// With tooltips on, the value under the cursor shows while a repaint runs
// with the mouse inside (the widget does not track the mouse).
class SimpleGraphic : public QWidget
{
    Q_OBJECT
public:
    enum DrawingStyle {
        Drawing_Lines = 0,
        Drawing_Bars = 1,
        // One bar per point, coloured by the point's index.
        Drawing_SeparateBars = 2,
        // As above, with each value written in its bar as a percentage.
        Drawing_SeparateBarsLocalValue = 3
    };
    Q_ENUM(DrawingStyle)

    enum TextGridStyle { TextGrid_Numeric = 0, TextGrid_Time = 1, TextGrid_CustomText = 2 };
    Q_ENUM(TextGridStyle)

    explicit SimpleGraphic(QString header = QString(), QWidget *parent = nullptr);

    // Negative indices are ignored.
    void setPoints(int index, QList<float> points, bool update = true);
    void setPoints(QList<float> points, bool update = true);
    void clear();

    // The colour of a graphic, or of a point in the separate-bar styles.
    // Negative indices are ignored; no repaint.
    void setGraphicColor(QColor colour, int index);
    // Back to the four default colours; no repaint.
    void clearGraphicColors();
    // Line width in pixels (2 when never set); no repaint.
    void setGraphicWidth(int width, int index);

    void setDrawingStyle(DrawingStyle style);
    // Bars for true, lines for false; no repaint.
    void setDrawAsBars(bool bars);
    void setTextGridStyle(TextGridStyle style);
    // One label per point: also sets one grid line and label per point.
    void setCustomTextGrid(QList<QString> labels);
    // Labels by label position; the tick scale stays as it is.
    void setCustomTextGrid(QMap<float, QString> labels);

    // Fixes the vertical range for good (no operation frees it again); no
    // repaint. Without it the range follows the last non-empty graphic.
    void setFixedYRange(float minimum, float maximum);
    // Points per vertical grid line and per bottom label; 0 or less: none.
    // No repaint.
    void setHorizontalPointTickScale(float points);
    // Value units per horizontal grid line; 0 or less: none. No repaint.
    void setVerticalPointTickScale(float units);
    void setGridPen(QPen pen);        // no repaint
    void showTooltips(bool show);     // no repaint

    void setBackgroundColor(QColor colour);
    void setTextColor(QColor colour);
    // Pixel size of every text of the widget.
    void setTextFontSize(float pixels);
    void setTextXAlignment(Qt::Alignment alignment);
    void setHeaderTextAlignment(Qt::Alignment alignment);
    void setBottomLineVisible(bool visible);
    // The label of the range's bottom at the left edge.
    void setZeroYTextVisible(bool visible);
    void setTextXVisible(bool visible);
    void setTextYVisible(bool visible);
    void setTextVisible(bool bottomLabels, bool rangeLabels);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString bottomLabel(int tick) const;

    QMap<int, QList<float>> points;
    QMap<int, QColor> graphicColors;
    QMap<int, float> graphicWidths;
    QMap<float, QString> customTextGrid;
    bool mouseInside = false;
    bool tooltipsOn = false;
    bool textXVisible = true;
    bool textYVisible = true;
    bool bottomLineVisible = true;
    bool zeroYTextVisible = true;
    QPen gridPen{QColor(0xAA, 0xAA, 0xAA)};
    QColor backgroundColor{Qt::white};
    QColor textColor{Qt::black};
    float textFontSize = 14;
    Qt::Alignment textXAlignment = Qt::AlignLeft;
    Qt::Alignment headerAlignment = Qt::AlignRight;
    DrawingStyle drawingStyle = Drawing_Lines;
    TextGridStyle textGridStyle = TextGrid_Numeric;
    QString header;
    bool fixedRangeOn = false;
    float fixedMinimum = 0;
    float fixedMaximum = 0;
    float horizontalTickScale = 0;
    float verticalTickScale = 0;
};
