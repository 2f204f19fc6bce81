#pragma once

#include "QImageQPixmap.h"

#include <QList>
#include <QMap>
#include <QString>

// Pictures under names, with the scaled copies made so far, so that a view
// drawing the same picture at a few sizes scales it once per size. Scaling
// keeps the aspect ratio, smoothly. GUI thread only.
class NamedImageCache
{
public:
    NamedImageCache() = default;

    // Replaces the base picture of `name` and drops its scaled copies. A
    // picture of width 0 leaves the name without any picture.
    void setOriginalImage(const QString &name, const QImage &image);
    void setOriginalPixmap(const QString &name, const QPixmap &pixmap);

    // The picture of `name` for a requested size: the base for a width of 0
    // or less, otherwise a copy scaled (once) to fit into `size`. An empty
    // record when the name has no picture.
    QImageQPixmap getImageAndPixmap(const QString &name, const QSize &size);
    QImage getImage(const QString &name, const QSize &size);
    QPixmap getPixmap(const QString &name, const QSize &size);

protected:
    // The first record of exactly `size`, or an empty record.
    static QImageQPixmap get(const QList<QImageQPixmap> &list, const QSize &size);

private:
    void setOriginal(const QString &name, const QImageQPixmap &base);

    int m_transformationMode = Qt::SmoothTransformation;
    int m_aspectRatioMode = Qt::KeepAspectRatio;
    // Per name: element 0 is the base, then the scaled copies in the order made.
    QMap<QString, QList<QImageQPixmap>> m_images;
    // Per name and parallel to m_images: the size each record was made for.
    // A copy that keeps the aspect ratio rarely has the size that was asked
    // for, so it is found again by the request, not by its own size.
    QMap<QString, QList<QSize>> m_requestedSizes;
};
