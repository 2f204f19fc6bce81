#pragma once

#include <QSlider>

// A horizontal slider that jumps straight to where the left button presses
// it, and reports right-button presses beside its handle. The wheel never
// moves it.
class DirectJumpSlider : public QSlider
{
    Q_OBJECT
public:
    explicit DirectJumpSlider(QWidget *parent = nullptr);

    // Lets wheel turns over the slider reach its parent (a scroll area, say)
    // instead of being swallowed.
    bool passWheelToParent = false;

signals:
    // After a left press: the value jumped to. sliderReleased() follows.
    void sliderJump(int pos);
    void rightButtonPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
