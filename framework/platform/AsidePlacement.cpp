#include "AsidePlacement.h"

#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace AsidePlacement {

namespace {

bool fits(const QRect &rect, const QRect &screen, const QList<QRect> &taken)
{
    if (!screen.isEmpty() && !screen.contains(rect))
        return false;
    const QRect spaced = rect.adjusted(-kGap, -kGap, kGap, kGap);
    return std::none_of(taken.cbegin(), taken.cend(), [&spaced](const QRect &other) { return other.intersects(spaced); });
}

// The rectangle moved inside the screen as far as it fits there.
QRect within(QRect rect, const QRect &screen)
{
    if (screen.isEmpty())
        return rect;
    rect.moveLeft(std::max(screen.left(), std::min(rect.left(), screen.right() + 1 - rect.width())));
    rect.moveTop(std::max(screen.top(), std::min(rect.top(), screen.bottom() + 1 - rect.height())));
    return rect;
}

qint64 distance(const QPoint &a, const QPoint &b)
{
    const qint64 dx = a.x() - b.x();
    const qint64 dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

QPoint place(const QSize &size, const QPoint &centre, const QRect &screen, const QList<QRect> &taken)
{
    QRect wanted(QPoint(), size);
    wanted.moveCenter(centre);
    wanted = within(wanted, screen);
    if (fits(wanted, screen, taken))
        return wanted.topLeft();
    // Beside each box open already: below, above, right or left of it, lined
    // up with the centre wanted where the screen allows; the place nearest
    // to that centre.
    std::optional<QRect> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &other : taken) {
        QRect below = wanted;
        below.moveTop(other.bottom() + 1 + kGap + 1);
        QRect above = wanted;
        above.moveBottom(other.top() - 1 - kGap - 1);
        QRect right = wanted;
        right.moveLeft(other.right() + 1 + kGap + 1);
        QRect left = wanted;
        left.moveRight(other.left() - 1 - kGap - 1);
        const std::pair<QRect, bool> sides[] = {{below, true}, {above, true}, {right, false}, {left, false}};
        for (auto [candidate, vertical] : sides) {
            // Slid along that side into the screen, never across the box.
            const QRect slid = within(candidate, screen);
            if (vertical)
                candidate.moveLeft(slid.left());
            else
                candidate.moveTop(slid.top());
            if (!fits(candidate, screen, taken))
                continue;
            const qint64 d = distance(candidate.center(), wanted.center());
            if (d < bestDistance) {
                bestDistance = d;
                best = candidate;
            }
        }
    }
    if (best)
        return best->topLeft();
    // No room left: a step down and right of the last box, so that its
    // title and its left edge stay in view.
    QRect cascade = wanted;
    if (!taken.isEmpty())
        cascade.moveTopLeft(taken.last().topLeft() + QPoint(kTitle, kTitle));
    return within(cascade, screen).topLeft();
}

QRect frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    if (frame != window->geometry())
        return frame;
    // Not framed yet: as a window manager frames a box.
    return frame.adjusted(-kBorder, -kTitle, kBorder, kBorder);
}

} // namespace AsidePlacement
