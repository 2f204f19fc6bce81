/*
 * Shows one picture, scaled to fit and centred. setIcon loads it and keeps a still image, plus a
 * renderer for an SVG; paintEvent then picks between the two through drawsLive. A disabled widget
 * is painted at half opacity.
 */
#include "IconWidget.h"

#include "MediaHelper.h"
#include "StyleHelper.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

IconWidget::IconWidget(QString path, QString colour, QSize fixedSize, QString sourceColour, QWidget *parent)
    : QWidget(parent)
{
    setIcon(path, colour, sourceColour);
    if (fixedSize.width() > 0 && fixedSize.height() > 0)
        setFixedSize(fixedSize);
}

void IconWidget::setIcon(QString path, QString colour, QString sourceColour)
{
    connections.clear();
    if (renderer) {
        // It may be the sender of the repaint being handled right now.
        renderer->deleteLater();
        renderer = nullptr;
    }
    // Everything is reset first, so a path that fails to load leaves a size paintEvent refuses
    // instead of the previous picture.
    stillImage = QImage();
    svgAnimated = false;
    iconWidth = 0;
    iconHeight = 0;

    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        if (colour.isEmpty()) {
            renderer = new QSvgRenderer(path, this);
        } else {
            const QString source = sourceColour.isEmpty() ? MediaHelper::Ink : sourceColour;
            // The byte array matters: QSvgRenderer takes it as SVG content, whereas a QString
            // would be taken as a file name.
            renderer = new QSvgRenderer(MediaHelper::recolorSVG(path, colour, source).toUtf8(), this);
        }
        svgAnimated = renderer->animated();
        iconWidth = renderer->defaultSize().width();
        iconHeight = renderer->defaultSize().height();
        if (iconWidth > 0 && iconHeight > 0) {
            stillImage = QImage(iconWidth, iconHeight, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it is cleared before drawing.
            stillImage.fill(Qt::transparent);
            QPainter painter(&stillImage);
            renderer->render(&painter);
        }
        if (svgAnimated) {
            connections << connect(renderer, &QSvgRenderer::repaintNeeded, this, [this] {
                if (drawsLive())
                    update();
            }, Qt::QueuedConnection);
        }
    } else {
        stillImage.load(path);
        iconWidth = stillImage.width();
        iconHeight = stillImage.height();
    }
    update();
}

void IconWidget::animate(bool on)
{
    animateOn = on;
}

bool IconWidget::isAnimated() const
{
    return svgAnimated;
}

void IconWidget::setInvertedEnabledBehavior(bool inverted)
{
    invertedEnabledBehavior = inverted;
    update();
}

// Normally live while enabled; with the inverted setting, live while disabled. Switching animation
// off overrules both.
bool IconWidget::drawsLive() const
{
    return animateOn && isEnabled() != invertedEnabledBehavior;
}

void IconWidget::paintEvent(QPaintEvent *)
{
    if (iconWidth <= 0 || iconHeight <= 0 || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const double widgetWidth = width();
    const double widgetHeight = height();
    QRectF fitted;
    // The widget is relatively wider than the icon, so height sets the scale. A 24x24 icon in a
    // 100x50 widget is drawn 50 wide, starting at x = 25.
    if (widgetWidth / widgetHeight >= double(iconWidth) / iconHeight) {
        const double scale = widgetHeight / iconHeight;
        const double drawnWidth = iconWidth * scale;
        fitted = QRectF((widgetWidth - drawnWidth) / 2.0, 0.0, drawnWidth, widgetHeight);
    } else {
        const double scale = widgetWidth / iconWidth;
        const double drawnHeight = iconHeight * scale;
        fitted = QRectF(0.0, (widgetHeight - drawnHeight) / 2.0, widgetWidth, drawnHeight);
    }

    // A still SVG also takes this branch and is drawn as vectors at the final size; otherwise the
    // stored image is scaled.
    if (renderer && drawsLive()) {
        renderer->render(&painter, fitted);
    } else if (!stillImage.isNull()) {
        const QImage scaled =
            stillImage.scaled(fitted.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(fitted.topLeft(), scaled);
    }
}

// "none" keeps the file's own colours, an empty colour uses the theme icon, and any other value
// replaces #303030. The label keeps its fixed size even when no picture could be loaded.
QLabel *IconWidget::PlainIconWidget(QString path, QSize size, QString colour)
{
    auto *label = new QLabel;
    label->setFixedSize(size);
    QPixmap pixmap;
    if (colour == QLatin1String("none")) {
        pixmap = QPixmap(path);
        if (!pixmap.isNull())
            pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (colour.isEmpty()) {
        pixmap = StyleHelper::ColoredIcon(path, QStringLiteral("#FFF"), QStringLiteral("#303030"))
                     .pixmap(size, QIcon::Normal, QIcon::Off);
    } else {
        const QImage image = MediaHelper::svgColored(path, colour, QStringLiteral("#303030"));
        if (!image.isNull())
            pixmap = QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    label->setPixmap(pixmap);
    return label;
}
