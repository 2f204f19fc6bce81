#pragma once

#include <QPushButton>

// The push button every kit factory returns: it carries the pointing-hand
// cursor (registered with CursorHelper, so custom cursors reach it) and
// reports enabling, visibility, hovering and double clicks as signals.
//
// Only enable() / disable() / setEnabledState() emit the enabling signals;
// QWidget::setEnabled does not. A double click is reported as doubleClicked()
// and is not taken as a second press, so it gives one clicked(), not two.
class NPushButton : public QPushButton
{
    Q_OBJECT
public:
    // The object name is set only when it is not empty.
    NPushButton(const QIcon &icon, const QString &text, const QString &objectName, QWidget *parent = nullptr);
    NPushButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);
    explicit NPushButton(const QString &text, QWidget *parent = nullptr);
    explicit NPushButton(QWidget *parent = nullptr);

    // Whether the pointer is over the button.
    bool isHovered() const;

    // A checkable plain push button with the pointing-hand cursor that shows
    // the checked icon while checked and the unchecked one otherwise (both the
    // ink icon recoloured to white in a dark theme, taken at each toggle; a
    // theme change alone does not swap them). The caller owns it.
    static QPushButton *ToggleButton(QString uncheckedIconPath, QString checkedIconPath, bool flat);

public slots:
    // Each emits only on a real change: enabled() or disabled(), then
    // enabledStateChanged().
    void enable();
    void disable();
    void setEnabledState(bool enabled);

signals:
    void mouseHover();
    void mouseLeft();
    void mouseHoverChanged(bool hovered);
    void disabled();
    void enabled();
    void enabledStateChanged(bool enabled);
    void doubleClicked();
    void onHidden();
    void onShown();
    void onVisibleChanged(bool visible);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    bool hovered = false;
};
