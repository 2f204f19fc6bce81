#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QWidget;

namespace kavtest {

// The widget rendered as it would show (grab()), in 32-bit ARGB so that
// pixels compare directly.
QImage grabImage(QWidget *widget);

// The pixel's colour; outside the image an invalid colour.
QColor pixelAt(const QImage &image, int x, int y);

// Each channel (alpha too) within tolerance of the other's.
bool sameColour(const QColor &a, const QColor &b, int tolerance = 0);

// The smallest rectangle holding every pixel of the colour (within the
// tolerance) inside area (the whole image when area is empty); empty when
// there is none.
QRect colourBounds(const QImage &image, const QColor &colour, int tolerance = 0, QRect area = QRect());

// How many pixels inside area differ from the colour by more than the
// tolerance: the ink on a plain background.
int inkCount(const QImage &image, const QRect &area, const QColor &background, int tolerance = 40);

// The highest contrast ratio of a pixel inside area against the background:
// for text, the ink of its glyphs' cores; 1 when the area is empty or plain.
double strongestContrast(const QImage &image, const QRect &area, const QColor &background);

// Saves the image as name + ".png" beside the test executable, for a person
// to look at; false when it cannot be written.
bool saveLook(const QImage &image, const QString &name);

} // namespace kavtest
