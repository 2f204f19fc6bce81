/*
 * Turns the button's Qt events and state changes into signals. The shorter constructors delegate
 * to the four-argument one, which alone sets the cursor. Show, hide, enter and leave events go to
 * QPushButton first and are reported afterwards; enter and leave meet in setHovered(), which drops
 * repeats.
 */
#include "NPushButton.h"

#include "CursorHelper.h"
#include "StyleHelper.h"

#include <QMouseEvent>

NPushButton::NPushButton(const QIcon &icon, const QString &text, const QString &objectName, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    CursorHelper::setCursor(this, Qt::PointingHandCursor);
}

NPushButton::NPushButton(const QIcon &icon, const QString &text, QWidget *parent)
    : NPushButton(icon, text, QString(), parent)
{
}

NPushButton::NPushButton(const QString &text, QWidget *parent)
    : NPushButton(QIcon(), text, QString(), parent)
{
}

NPushButton::NPushButton(QWidget *parent)
    : NPushButton(QIcon(), QString(), QString(), parent)
{
}

bool NPushButton::isHovered() const
{
    return hovered;
}

void NPushButton::enable()
{
    if (isEnabled())
        return;
    setEnabled(true);
    emit enabled();
    emit enabledStateChanged(true);
}

void NPushButton::disable()
{
    if (!isEnabled())
        return;
    // Disabled before the signals go out, so a slot that reads isEnabled() already gets false.
    setEnabled(false);
    emit disabled();
    emit enabledStateChanged(false);
}

void NPushButton::setEnabledState(bool enabled)
{
    if (enabled)
        enable();
    else
        disable();
}

void NPushButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not passed on: the base would take it as another press and click twice.
    event->accept();
    emit doubleClicked();
}

// Also runs when the window system shows the window again, such as after minimising, so these
// signals can come without a call to show().
void NPushButton::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    emit onShown();
    emit onVisibleChanged(true);
}

void NPushButton::hideEvent(QHideEvent *event)
{
    QPushButton::hideEvent(event);
    emit onHidden();
    emit onVisibleChanged(false);
}

void NPushButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    setHovered(true);
}

void NPushButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    setHovered(false);
}

void NPushButton::setHovered(bool value)
{
    if (hovered == value)
        return;
    // Stored before the signals, so isHovered() agrees with them inside a slot.
    hovered = value;
    if (hovered)
        emit mouseHover();
    else
        emit mouseLeft();
    emit mouseHoverChanged(hovered);
}

QPushButton *NPushButton::ToggleButton(QString uncheckedIconPath, QString checkedIconPath, bool flat)
{
    auto *button = new QPushButton;
    button->setCheckable(true);
    button->setFlat(flat);
    CursorHelper::setCursor(button, Qt::PointingHandCursor);
    // Captures by value, because the lambda outlives this call.
    const auto showState = [button, uncheckedIconPath, checkedIconPath](bool checked) {
        button->setIcon(StyleHelper::ColoredIcon(checked ? checkedIconPath : uncheckedIconPath,
                                                 QStringLiteral("#FFF"), QStringLiteral("#303030")));
    };
    // toggled() comes only on a change, so the first icon has to be set by hand.
    showState(button->isChecked());
    // With the button as context, the connection ends when the button is destroyed.
    QObject::connect(button, &QPushButton::toggled, button, showState);
    return button;
}
