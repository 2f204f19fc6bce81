/*
 * Turns mouse and close events into signals and paints the highlight as the widget's background.
 * highlight(), unhighlight() and setIsHighlighted() call one another to keep the painted
 * background and the stored flag in step, so a caller can enter through any of the three. The
 * callback linked in the constructor repaints the highlight only while the flag is set.
 */
#include "ClickableWidget.h"

#include "StyleHelper.h"
#include "UIHelper.h"

#include <QCloseEvent>
#include <QMouseEvent>

QColor ClickableWidget::HighlightColor(0x33, 0x99, 0xFF);

namespace {

// The highlight carries the theme's text: white text on the light blue fails
// to stand out in a dark theme, where the theme's accent takes its place.
QColor highlightColour()
{
    return StyleHelper::Instance()->isDark()
               ? StyleHelper::ThemeColor(QStringLiteral("--n-accent"), ClickableWidget::HighlightColor)
               : ClickableWidget::HighlightColor;
}

} // namespace

ClickableWidget::ClickableWidget(QWidget *parent) : QWidget(parent)
{
    StyleHelper::Link(
        this,
        [this] {
            if (highlighted)
                UIHelper::ChangeBackground(this, highlightColour());
        },
        false);
}

void ClickableWidget::highlight()
{
    UIHelper::ChangeBackground(this, highlightColour());
    setIsHighlighted(true);
}

void ClickableWidget::unhighlight()
{
    UIHelper::ChangeBackground(this, Qt::transparent);
    setIsHighlighted(false);
}

void ClickableWidget::setIsHighlighted(bool value)
{
    if (value == highlighted)
        return;
    // The flag must change before the calls below: highlight() and unhighlight() come back here
    // with the same value and then return at the check above. Otherwise they would recurse without
    // end.
    highlighted = value;
    if (value)
        highlight();
    else
        unhighlight();
    emit changedIsHighlighted(value);
}

void ClickableWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit clicked(1);
    emit clickedWithPos(1, event->position().toPoint());
}

void ClickableWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers a double click as press, release, double click, release, so receivers have
    // already had clicked(1) when this clicked(2) arrives.
    emit clicked(2);
    emit doubleClicked();
    emit clickedWithPos(2, event->position().toPoint());
}

void ClickableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    emit released();
    if (event->button() == Qt::RightButton)
        emit rightClicked();
}

void ClickableWidget::closeEvent(QCloseEvent *event)
{
    bool cancel = false;
    emit closing(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    emit closed();
    event->accept();
}
