#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a box the program shows unasked goes so that every such box still
// open can be read: centred where it belongs (over the main window), or,
// where a box stands there already, beside one of them, as near to that
// centre as the screen allows; only when no such place is left, a step down
// and right of the last. Rectangles are those of the windows with their
// frames, as the user sees them and as QWidget::move() places a window.
namespace AsidePlacement {

// The room kept between two boxes.
constexpr int kGap = 8;
// A frame's title bar and border, where the window manager has not told
// them yet (a window not yet shown).
constexpr int kTitle = 28;
constexpr int kBorder = 4;

// The top left of a frame of `size` centred on `centre`, clear of the
// frames of the boxes open already (`taken`), within `screen` (its
// available geometry).
QPoint place(const QSize &size, const QPoint &centre, const QRect &screen, const QList<QRect> &taken);

// The window's frame as it stands, or as it will once shown.
QRect frameOf(const QWidget *window);

} // namespace AsidePlacement
