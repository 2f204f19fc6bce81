/*
 * Turns a left press into an immediate value change computed from the click's share of the
 * widget's width, then announces it with sliderJump() and sliderReleased(), in that order. Other
 * presses and wheel turns leave the value alone.
 */
#include "DirectJumpSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

DirectJumpSlider::DirectJumpSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void DirectJumpSlider::mousePressEvent(QMouseEvent *event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (event->button() == Qt::LeftButton) {
        // Subtracting as double keeps a very wide range from overflowing int.
        const double span = double(maximum()) - minimum();
        const double x = event->position().x();
        // With a range of 0 to 100 and a width of 200, a press at x = 50 gives 25, or 75 when
        // inverted.
        const double target = invertedAppearance() ? maximum() - span * x / width() : minimum() + span * x / width();
        QSlider::mousePressEvent(event);
        // A press on the groove starts the toolkit's page stepping, which
        // would carry the handle away from the clicked point while the
        // button is held.
        setRepeatAction(QAbstractSlider::SliderNoAction);
        const int value = int(target);
        setValue(value);
        emit sliderJump(value);
        emit sliderReleased();
        return;
    }
    if (event->button() == Qt::RightButton && !handle.contains(event->position().toPoint())) {
        QSlider::mousePressEvent(event);
        emit rightButtonPressed();
        return;
    }
    event->accept();
}

void DirectJumpSlider::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event is passed on by Qt to the parent widget; an accepted one stops here.
    if (passWheelToParent)
        event->ignore();
    else
        event->accept();
}
