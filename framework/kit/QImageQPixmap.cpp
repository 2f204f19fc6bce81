/*
 * Converts the given form into the other one and takes the size from the given picture.
 */
#include "QImageQPixmap.h"

QImageQPixmap::QImageQPixmap(const QImage &image)
    : image(image)
    , pixmap(QPixmap::fromImage(image, Qt::AutoColor))
    , size(image.size())
{
}

QImageQPixmap::QImageQPixmap(const QPixmap &pixmap)
    : image(pixmap.toImage())
    , pixmap(pixmap)
    , size(pixmap.size())
{
}
