/*
 * Connects to a holder only while shown and viewing, and answers its imageChanged() with update(),
 * so the drawing itself happens later in paintEvent(). The picture is fetched from the holder at
 * each paint and not kept here. Setting a holder and showing the widget both go through
 * reconnectToImageHolder(), which decides whether to follow.
 */
#include "ImageHolderViewer.h"

#include "ImageHolder.h"
#include "ImageUtilities.h"

#include <QDebug>
#include <QPainter>

#include <exception>

ImageHolderViewer::ImageHolderViewer(QWidget *parent) : QWidget(parent) {}

ImageHolderViewer::~ImageHolderViewer()
{
    connections.clear();
    holder = nullptr;
}

void ImageHolderViewer::setImageHolder(ImageHolder *newHolder)
{
    connections.clear();
    holder = newHolder;
    emit imageHolderChanged(newHolder);
    reconnectToImageHolder(true);
}

void ImageHolderViewer::setIsViewing(bool value)
{
    viewing = value;
    emit isViewingChanged(value);
}

void ImageHolderViewer::setImageAlignment(Qt::Alignment alignment)
{
    imageAlignment = alignment;
    update();
}

void ImageHolderViewer::reconnectToImageHolder(bool reconnect)
{
    // Clearing first means repeated calls, as from setImageHolder() and then showEvent(), leave no
    // more than one connection.
    connections.clear();
    if (!reconnect || !holder || !shown || !viewing)
        return;
    connections.append(connect(holder, &ImageHolder::imageChanged, this, &ImageHolderViewer::holderImageChanged),
                       holder, this);
    // Changes made while unconnected were not noticed, so the current picture is requested once.
    update();
}

void ImageHolderViewer::holderImageChanged()
{
    update();
}

void ImageHolderViewer::showEvent(QShowEvent *event)
{
    // Must be set before the call below, which refuses to connect while it is false.
    shown = true;
    reconnectToImageHolder(true);
    QWidget::showEvent(event);
}

void ImageHolderViewer::hideEvent(QHideEvent *event)
{
    shown = false;
    connections.clear();
    QWidget::hideEvent(event);
}

void ImageHolderViewer::paintEvent(QPaintEvent *)
{
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);

    QImage image;
    if (holder) {
        image = holder->getImage();
        // A holder with an empty picture leaves only the transparent fill, and redrawn() is not
        // emitted.
        if (image.isNull() || image.width() == 0 || image.height() == 0)
            return;
    } else {
        image = QImage(320, 240, QImage::Format_RGB888);
        image.fill(Qt::black);
    }

    const QSize fitted = ImageUtilities::fittedSize(image.size(), size());
    // Starts from the centred offset; doubling it gives the far edge. A 320 wide picture in a 400
    // wide widget gets x = 40 centred, 0 left and 80 right.
    int x = (W - fitted.width()) / 2;
    int y = (H - fitted.height()) / 2;
    if (imageAlignment & Qt::AlignLeft)
        x = 0;
    else if (imageAlignment & Qt::AlignRight)
        x *= 2;
    if (imageAlignment & Qt::AlignTop)
        y = 0;
    else if (imageAlignment & Qt::AlignBottom)
        y *= 2;
    // Truncation can leave a side at 0: a 1000 × 1 picture in a 100 × 100 widget fits as 100 × 0.
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return;

    // A receiver of redrawn() is outside code drawing into our painter: what
    // it throws must not leave the paint event.
    try {
        painter.drawImage(x, y, image.scaled(fitted, Qt::KeepAspectRatio, transformationMode));
        emit redrawn(&painter, x, y, fitted.width(), fitted.height());
    } catch (const std::exception &error) {
        qDebug() << "Error in imageholderviewer" << error.what();
    } catch (...) {
        qDebug() << "Error in imageholderviewer";
    }
}
