#pragma once

#include <QBrush>
#include <QColor>
#include <QFrame>
#include <QPainterPath>
#include <QPen>
#include <QSize>

class QGridLayout;

// A frame that paints a filled rectangle, optionally outlined, with a radius
// of its own for each corner, around one child widget. Theme-bound colours
// come from StyleHelper::setNRectColor / setNRectColorWithBorder / Wrap.
//
// The outline is drawn with a one-pixel pen whatever border width is given;
// the width is kept for callers that read it.
class NRectangle : public QFrame
{
    Q_OBJECT
public:
    explicit NRectangle(QColor background = Qt::transparent, QWidget *parent = nullptr);
    NRectangle(QColor background, QColor border, unsigned short borderWidth, QWidget *parent = nullptr);
    // A fixed width or height only when its value is above 0.
    NRectangle(QColor background, int fixedWidth, int fixedHeight, QWidget *parent = nullptr);

    void setBackground(QColor background);
    void setBorderColor(QColor colour);
    void setBorder(QColor colour, unsigned short width);
    // Radii in pixels; negative ones count as 0.
    void setBorderRadius(int radius);
    // Clockwise from the top left.
    void setBorderRadius(int topLeft, int topRight, int bottomRight, int bottomLeft);

    QColor background() const;
    QColor borderColor() const;
    unsigned short borderWidth() const;

    // Shows the widget alone inside (the one shown before is deleted, later if
    // it is a widget: see UIHelper). Null only empties.
    void addWidget(QWidget *widget);
    // Null before the first addWidget.
    QGridLayout *innerLayout() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The union of corner circles and bands for unequal radii, for width w
    // and height h (the size less one pixel).
    QPainterPath outline(int w, int h);

    QColor backgroundColour;
    QColor borderColour;
    unsigned short borderWidthValue = 0;
    QWidget *innerWidget = nullptr;
    QGridLayout *innerGrid = nullptr;
    QPen pen{Qt::NoPen};
    QBrush brush;
    int topLeftRadius = 0;
    int topRightRadius = 0;
    int bottomLeftRadius = 0;
    int bottomRightRadius = 0;
    bool rounded = false;
    bool uniform = false;
    QSize cachedSize;
    int cachedRadii[4] = {-1, -1, -1, -1};
    QPainterPath cachedShape;
};
