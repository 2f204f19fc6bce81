#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

// One picture held both as image and as pixmap, so that painting and pixel
// access each find the form they need. GUI thread only (pixmaps).
struct QImageQPixmap
{
    // Null image, null pixmap, size -1 by -1.
    QImageQPixmap() = default;
    explicit QImageQPixmap(const QImage &image);
    explicit QImageQPixmap(const QPixmap &pixmap);

    QImage image;
    QPixmap pixmap;
    QSize size;
};
