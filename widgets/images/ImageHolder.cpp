/*
 * Holds an image and passes each new one through setImage(), which the colour and pixmap setters
 * also use, so copying and signalling happen in one place.
 */
#include "ImageHolder.h"

ImageHolder::ImageHolder(QObject *parent)
    : QObject(parent), image(3, 2, QImage::Format_RGBA8888)
{
    image.fill(Qt::gray);
}

void ImageHolder::setImage(QImage newImage)
{
    // The image is replaced before any signal, so a receiver already reads the new one;
    // imageChanged() comes last, when both sizes are current.
    image = newImage.copy();
    if (image.width() != width) {
        width = image.width();
        emit widthChanged(width);
    }
    if (image.height() != height) {
        height = image.height();
        emit heightChanged(height);
    }
    emit imageChanged();
}

QImage ImageHolder::getImage()
{
    return image;
}

void ImageHolder::setEmptyImage(QColor colour)
{
    QImage empty(10, 10, QImage::Format_RGBA8888);
    empty.fill(colour);
    setImage(empty);
}

void ImageHolder::setPixmap(QPixmap pixmap)
{
    setImage(pixmap.toImage());
}

void ImageHolder::setWidth(int value)
{
    // The next setImage() compares with this value: after setWidth(50), a picture 10 wide emits
    // widthChanged(10).
    if (value == width)
        return;
    width = value;
    emit widthChanged(width);
}

void ImageHolder::setHeight(int value)
{
    if (value == height)
        return;
    height = value;
    emit heightChanged(height);
}
