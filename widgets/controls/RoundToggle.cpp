/*
 * Keeps an on/off state and two colours, and paints the track and the knob from them. A click and
 * setIsChecked() both change the state, then emit isCheckedChanged() and ask for a repaint. The
 * colour setters only store and signal, and the theme callback goes through them, so their signals
 * come on a theme change too.
 */
#include "RoundToggle.h"

#include "StyleHelper.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

RoundToggle::RoundToggle(QWidget *parent, bool linkTheme) : QWidget(parent)
{
    setMinimumSize(48, 24);
    if (linkTheme) {
        StyleHelper::Link(this, [this] {
            const QColor off = StyleHelper::ThemeColor(QStringLiteral("--n-btn-bg"), QColor(0x77, 0x77, 0x77));
            const QColor on = StyleHelper::ThemeColor(QStringLiteral("--n-accent"), QColor(0x00, 0xCC, 0xFF));
            setToggledColor(on);
            setUntoggledColor(off);
        });
    }
}

void RoundToggle::setUntoggledColor(QColor colour)
{
    untoggledColor = colour;
    emit untoggledColorChanged(colour);
}

void RoundToggle::setToggledColor(QColor colour)
{
    toggledColor = colour;
    emit toggledColorChanged(colour);
}

void RoundToggle::setIsChecked(bool value)
{
    if (value == checked)
        return;
    checked = value;
    emit isCheckedChanged(checked);
    update();
}

void RoundToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    checked = !checked;
    // The state is flipped before either signal goes out, so listeners of both already read the
    // new value from getIsChecked().
    emit isCheckedChanged(checked);
    update();
    emit clicked();
}

void RoundToggle::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(1, 1);
    const int knob = h - 2;

    const QColor colour = checked ? toggledColor : untoggledColor;
    painter.setBrush(colour);
    painter.setPen(colour.darker(200));

    const int trackHeight = std::max(knob / 3, 6);
    const int radius = trackHeight / 2;
    painter.drawRoundedRect(QRect(0, (knob - trackHeight) / 2, w - 3, trackHeight), radius, radius, Qt::AbsoluteSize);
    // At 48 by 24 the knob is 22 across and starts at 24 when on. The shift by one pixel puts it
    // at 25 to 47, which leaves room for its outline; the track is then 22 / 3 = 7 high.
    painter.drawEllipse(QRect(checked ? w - h : 0, 0, knob, knob));
}
