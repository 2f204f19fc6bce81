/*
 * Keeps a rectangle inside this widget at the largest size of a wanted aspect ratio that fits. The
 * rectangle sits in the grid of a canvas, which a scroll area without scroll bars shows over the
 * whole widget. A new ratio, original size or inner widget and each resize lead to fit(), which
 * sizes rectangle and inner widget together and then reports the scale and the size.
 */
#include "AspectRatioWidget.h"

#include "NRectangle.h"
#include "UIHelper.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>

AspectRatioWidget::AspectRatioWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The rectangle gets a fixed size, which in a plain layout would become this widget's minimum
    // size and stop it from shrinking again. The scroll area cuts that link.
    auto *area = new QScrollArea;
    area->setStyleSheet(QStringLiteral("background: transparent; border: 0;"));
    area->setContentsMargins(0, 0, 0, 0);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    outer->addWidget(area, 0, 0);

    auto *canvas = new QWidget;
    canvasLayout = new QGridLayout(canvas);
    UIHelper::SetGridMargins(canvasLayout, 0);
    rectangle = new NRectangle(QColor(0x33, 0x33, 0x33));
    innerLayout = new QGridLayout(rectangle);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->addWidget(rectangle, 0, 0, Qt::AlignCenter);
    area->setWidget(canvas);
}

AspectRatioWidget::AspectRatioWidget(double width, double height, QWidget *parent)
    : AspectRatioWidget(parent)
{
    setAspectRatio(width, height);
}

AspectRatioWidget::AspectRatioWidget(double ratio, QWidget *parent)
    : AspectRatioWidget(parent)
{
    setAspectRatio(ratio);
}

void AspectRatioWidget::setAspectRatio(double ratio)
{
    if (ratio == aspectRatio)
        return;
    aspectRatio = ratio;
    emit changedAspectRatio(ratio);
    fit();
}

void AspectRatioWidget::setAspectRatio(double width, double height)
{
    if (width == 0 || height == 0)
        return;
    // The fractions are cut, so a width of 0.5 is stored as 0; fit() checks for that before it
    // divides. The ratio below uses the uncut values.
    hasOriginalSize = true;
    originalSize = QSize(int(width), int(height));
    emit changedOriginalSize(width, height);
    const double ratio = width / height;
    if (ratio != aspectRatio)
        setAspectRatio(ratio);
    else
        fit(); // same ratio, new original size: the scale changes all the same
}

void AspectRatioWidget::setAspectRatio(QSize size)
{
    setAspectRatio(double(size.width()), double(size.height()));
}

void AspectRatioWidget::setInnerWidget(QWidget *widget)
{
    UIHelper::ClearLayout(innerLayout);
    innerWidget = widget;
    if (widget)
        innerLayout->addWidget(widget, 0, 0);
    fit();
}

void AspectRatioWidget::setInnerAlignment(Qt::Alignment alignment)
{
    canvasLayout->setAlignment(rectangle, alignment);
}

void AspectRatioWidget::setInnerBackground(QColor colour)
{
    rectangle->setBackground(colour);
}

void AspectRatioWidget::setCommonBackground(QColor colour)
{
    UIHelper::ChangeBackground(this, colour);
}

void AspectRatioWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void AspectRatioWidget::fit()
{
    const int w = width();
    const int h = height();
    if (w == 0 || h == 0 || aspectRatio == 0)
        return;
    // Start from the whole widget and shorten the side that is too long. For 400 x 200 (2.0), a
    // ratio of 1.5 gives 300 x 200 and a ratio of 4 gives 400 x 100.
    QSize inner(w, h);
    if (aspectRatio < double(w) / h)
        inner.setWidth(int(h * aspectRatio));
    else
        inner.setHeight(int(w / aspectRatio));
    rectangle->setFixedSize(inner);
    if (innerWidget)
        innerWidget->setFixedSize(inner);
    if (hasOriginalSize && originalSize.width() != 0) {
        const double scale = double(inner.width()) / originalSize.width();
        // An inner width of 480 against an original 1920 gives 0.25. The signal is sent only when
        // the value differs, while resized() follows every fit that gets this far.
        if (scale != currentScale) {
            currentScale = scale;
            emit changedScale(scale);
        }
    }
    emit resized(inner.width(), inner.height());
}
