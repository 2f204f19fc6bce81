/*
 * Renders SVG text into pixmaps for a QIcon. The constructor parses the text to learn the
 * drawing's default size, which then decides whether the icon is null and how requests are fitted.
 * A paint call goes to pixmap in device pixels; pixmap fits the size through actualSize, looks in
 * its cache and renders only on a miss.
 */
#include "SvgTextIconEngine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

SvgTextIconEngine::SvgTextIconEngine(const QByteArray &svg)
    : svg(svg)
{
    QSvgRenderer renderer(svg);
    if (renderer.isValid())
        defaultSize = renderer.defaultSize();
}

bool SvgTextIconEngine::isNull()
{
    return defaultSize.isEmpty();
}

QSize SvgTextIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (isNull() || size.isEmpty())
        return QSize();
    return defaultSize.scaled(size, Qt::KeepAspectRatio);
}

QList<QSize> SvgTextIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    if (isNull())
        return {};
    return {defaultSize};
}

QPixmap SvgTextIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const QSize target = actualSize(size, mode, state);
    if (target.isEmpty())
        return QPixmap();
    // Keyed by the fitted size, so a 16x16 drawing asked for at 24x24 and at 24x40 shares the
    // entry for 24x24. The state is left out because it does not affect the drawing.
    const QString key = QStringLiteral("%1x%2/%3").arg(target.width()).arg(target.height()).arg(int(mode));
    if (const auto found = rendered.constFind(key); found != rendered.constEnd())
        return found.value();

    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(svg).render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Disabled and selected looks come from the widget style, as they do
    // for icons loaded from files.
    if (mode != QIcon::Normal) {
        // Without a QApplication there is no widget style to ask, and the mode keeps the normal
        // look.
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const QStyleOption option;
            const QPixmap generated = app->style()->generatedIconPixmap(mode, pixmap, &option);
            if (!generated.isNull())
                pixmap = generated;
        }
    }
    rendered.insert(key, pixmap);
    return pixmap;
}

void SvgTextIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // At a device ratio of 2 a 24x24 rectangle needs 48x48 pixels; tagging the pixmap with the
    // ratio brings it back to 24x24 for the centring below.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * scale, mode, state);
    if (drawn.isNull())
        return;
    drawn.setDevicePixelRatio(scale);
    const QSizeF shown = drawn.deviceIndependentSize();
    painter->drawPixmap(QPointF(rect.x() + (rect.width() - shown.width()) / 2.0,
                                rect.y() + (rect.height() - shown.height()) / 2.0),
                        drawn);
}

QIconEngine *SvgTextIconEngine::clone() const
{
    return new SvgTextIconEngine(*this);
}

QString SvgTextIconEngine::key() const
{
    return QStringLiteral("SvgTextIconEngine");
}
