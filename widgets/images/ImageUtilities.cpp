/*
 * Makes filled images and computes fitted sizes without keeping state; scaling and placing are
 * left to the caller.
 */
#include "ImageUtilities.h"

QImage ImageUtilities::cleanImage(unsigned width, unsigned height, QColor colour, QImage::Format format)
{
    if (width == 0 || height == 0)
        return QImage();
    QImage image(int(width), int(height), format);
    image.fill(colour);
    return image;
}

QSize ImageUtilities::fittedSize(QSize image, QSize area)
{
    if (image.isEmpty() || area.isEmpty())
        return QSize();
    const double iw = image.width();
    const double ih = image.height();
    // A 200 × 100 image in a 100 × 100 area: 2 > 1, so the scale is 100 / 200 and the result 100 ×
    // 50.
    const double scale = iw / ih > double(area.width()) / area.height() ? area.width() / iw : area.height() / ih;
    return QSize(int(iw * scale), int(ih * scale));
}
