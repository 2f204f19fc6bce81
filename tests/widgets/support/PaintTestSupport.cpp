/*
 * Measures colours in images pixel by pixel: the scanning functions clip their area to the image
 * and compare through sameColour() or, for contrast, StyleHelper::ContrastRatio(). Coordinates are
 * image pixels, which equal widget coordinates only at a device pixel ratio of 1.
 */
#include "PaintTestSupport.h"

#include "StyleHelper.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace kavtest {

QImage grabImage(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor pixelAt(const QImage &image, int x, int y)
{
    if (!image.valid(x, y))
        return QColor();
    return image.pixelColor(x, y);
}

bool sameColour(const QColor &a, const QColor &b, int tolerance)
{
    // An invalid colour matches nothing, not even another invalid one, so a pixel read outside the
    // image fails the comparison.
    if (!a.isValid() || !b.isValid())
        return false;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QRect colourBounds(const QImage &image, const QColor &colour, int tolerance, QRect area)
{
    // Only an area passed in empty means the whole image; one lying outside it becomes empty by
    // the clipping below and finds nothing.
    if (area.isEmpty())
        area = image.rect();
    area &= image.rect();
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // A null rectangle united with another gives the other, so the first hit sets the
            // bounds; hits at (3,4) and (7,5) give 5 x 2 pixels from (3,4).
            if (sameColour(image.pixelColor(x, y), colour, tolerance))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int inkCount(const QImage &image, const QRect &area, const QColor &background, int tolerance)
{
    const QRect inside = area & image.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (!sameColour(image.pixelColor(x, y), background, tolerance))
                ++count;
        }
    }
    return count;
}

double strongestContrast(const QImage &image, const QRect &area, const QColor &background)
{
    const QRect inside = area & image.rect();
    // 1 is the lowest contrast ratio there is, that of a colour against itself.
    double strongest = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, StyleHelper::ContrastRatio(image.pixelColor(x, y), background));
    return strongest;
}

bool saveLook(const QImage &image, const QString &name)
{
    return image.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace kavtest
