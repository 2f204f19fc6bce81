#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

class ImageUtilities
{
public:
    // A new image of that size and format filled with the colour; a null
    // image when either size is 0.
    static QImage cleanImage(unsigned width, unsigned height, QColor colour,
                             QImage::Format format = QImage::Format_ARGB32);

    // The largest size of the image's shape that fits the area: the width
    // fills the area when the image is the wider in shape, else the height.
    // Truncated to whole pixels; empty for an empty image or area.
    static QSize fittedSize(QSize image, QSize area);
};
