#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

class QCloseEvent;
class QMouseEvent;

// A frame that reports clicks and can be highlighted: the list box puts one
// around every item it shows. Presses and double clicks of any button but
// the right one count as clicks; a right-button release reports
// rightClicked(). A receiver of closing() can keep the widget open.
class ClickableWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool IsHighlighted READ getIsHighlighted WRITE setIsHighlighted NOTIFY changedIsHighlighted)
public:
    // The background of every highlighted widget (#3399FF).
    static QColor HighlightColor;

    explicit ClickableWidget(QWidget *parent = nullptr);

    // On a real change: stores it, paints the background and signals.
    void setIsHighlighted(bool value);
    bool getIsHighlighted() const { return highlighted; }

public slots:
    // The highlight background, or a transparent one.
    void highlight();
    void unhighlight();

signals:
    void clicked(int clickCount);
    void clickedWithPos(int clickCount, QPoint pos);
    void doubleClicked();
    void released();
    void rightClicked();
    // Direct connections only: a receiver sets cancel to keep the widget open.
    void closing(bool &cancel);
    void closed();
    void changedIsHighlighted(bool value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool highlighted = false;
};
