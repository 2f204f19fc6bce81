#pragma once

#include <QColor>
#include <QWidget>

// A round gauge: a coloured arc that grows clockwise over 270 degrees with the
// value, a disc in the middle, and the value as a percentage text when the
// widget is tall enough for it.
//
// The arc shows the value limited to the range; the text shows the value
// itself, so 150 in a range of 0 ... 100 reads "150%" over a full arc.
// The colour setters take effect at the next repaint.
class GaugeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GaugeWidget(QWidget *parent = nullptr);

    // The arc follows a new range at once, for the value already set too.
    void setRange(float minimum, float maximum);
    void setValue(float value);

    void setBackgroundColor(QColor colour);
    void setBarColor(QColor colour);
    void setTextColor(QColor colour);
    void setRoundColor(QColor colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clampValue();

    float minimum = 0;
    float maximum = 100;
    float clampedValue = 0;
    float value = 0;
    QColor backgroundColor{Qt::white};
    QColor barColor{0x11, 0x55, 0x99};
    QColor textColor{Qt::black};
    QColor roundColor{0xCC, 0xCC, 0xCC};
};
