#pragma once

#include <QColor>
#include <QWidget>

// A flat slider over a 64-bit range: a track in the lower half of the widget,
// filled up to the position, and a pointed handle above it. Pressing, dragging
// with the left button and releasing all move the position to the mouse.
class NSlider : public QWidget
{
    Q_OBJECT
public:
    explicit NSlider(QWidget *parent = nullptr);

    // The ends are taken in order whichever comes first; the position is
    // limited to the new range. Repaints; emits nothing.
    void setRange(qlonglong minimum, qlonglong maximum);
    // Limited to the range. Repaints on a change; emits nothing (the signals
    // report what the mouse did).
    void setPosition(qlonglong position);
    void setTrackColor(QColor colour);
    void setFillColor(QColor colour);
    void setHandleColor(QColor colour);

    qlonglong getMinimum() const { return minimum; }
    qlonglong getMaximum() const { return maximum; }
    qlonglong getPosition() const { return position; }

signals:
    // The mouse moved the position.
    void positionChanged(qlonglong pos);
    // After every mouse action, with the position it left.
    void positionClicked(qlonglong pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void handleMouseAt(int x);
    // Pixels the handle can travel: the width less the handle, at least one.
    qlonglong travel() const;

    qlonglong minimum = 0;
    qlonglong maximum = 100;
    qlonglong position = 0;
    QColor trackColor{0xCC, 0xCC, 0xCC};
    QColor fillColor{0x11, 0x55, 0x99};
    QColor handleColor{0x33, 0x33, 0x33};
    int handleWidth = 10;
    int trackInset = 5;
};
