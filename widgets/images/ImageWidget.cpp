/*
 * Stores the image unscaled and scales it anew at each paint, so repeated resizing does not
 * degrade it. Both setters only schedule that paint through update().
 */
#include "ImageWidget.h"

#include "ImageUtilities.h"

#include <QPainter>

ImageWidget::ImageWidget(QWidget *parent) : QWidget(parent) {}

void ImageWidget::setImage(QImage value)
{
    image = std::move(value);
    update();
}

void ImageWidget::setTransformationMode(Qt::TransformationMode mode)
{
    transformationMode = mode;
    update();
}

void ImageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    if (image.isNull())
        return;
    const QSize fitted = ImageUtilities::fittedSize(image.size(), size());
    // Besides an empty widget this catches a very thin image whose shorter side was truncated to
    // 0.
    if (fitted.isEmpty())
        return;
    const QPoint corner((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
    painter.drawImage(corner, image.scaled(fitted, Qt::KeepAspectRatio, transformationMode));
}
