/*
 * Finds a picture by name and requested size, scaling it from the base picture on a miss.
 * setOriginal() resets two parallel lists per name, the records and the sizes they were requested
 * for, and getImageAndPixmap() appends to both together, so that one index fits both. The
 * remaining public methods pass their work on to these two.
 */
#include "NamedImageCache.h"

void NamedImageCache::setOriginalImage(const QString &name, const QImage &image)
{
    setOriginal(name, image.width() > 0 ? QImageQPixmap(image) : QImageQPixmap());
}

void NamedImageCache::setOriginalPixmap(const QString &name, const QPixmap &pixmap)
{
    setOriginal(name, pixmap.width() > 0 ? QImageQPixmap(pixmap) : QImageQPixmap());
}

void NamedImageCache::setOriginal(const QString &name, const QImageQPixmap &base)
{
    QList<QImageQPixmap> &list = m_images[name];
    QList<QSize> &requested = m_requestedSizes[name];
    list.clear();
    requested.clear();
    if (base.size.width() > 0) {
        list.append(base);
        requested.append(base.size);
    }
}

QImageQPixmap NamedImageCache::getImageAndPixmap(const QString &name, const QSize &size)
{
    // Uses find() and not operator[], so that asking for an unknown name adds no entry.
    const auto it = m_images.find(name);
    if (it == m_images.end() || it->isEmpty())
        return QImageQPixmap();
    if (size.width() <= 0)
        return it->first();

    const QImageQPixmap exact = get(*it, size);
    if (!exact.size.isEmpty())
        return exact;

    QList<QSize> &requested = m_requestedSizes[name];
    // With a base of 200 by 100, a request for 50 by 50 yields a copy of 50 by 25. The next such
    // request misses in get(), but its stored size leads to the same index.
    const qsizetype index = requested.indexOf(size);
    if (index >= 0 && index < it->size())
        return it->at(index);

    // Scaled from the base and not from an earlier copy, so that scaling losses do not add up.
    const QPixmap scaled = it->first().pixmap.scaled(size, Qt::AspectRatioMode(m_aspectRatioMode),
                                                    Qt::TransformationMode(m_transformationMode));
    const QImageQPixmap copy(scaled);
    it->append(copy);
    requested.append(size);
    return copy;
}

QImage NamedImageCache::getImage(const QString &name, const QSize &size)
{
    return getImageAndPixmap(name, size).image;
}

QPixmap NamedImageCache::getPixmap(const QString &name, const QSize &size)
{
    return getImageAndPixmap(name, size).pixmap;
}

QImageQPixmap NamedImageCache::get(const QList<QImageQPixmap> &list, const QSize &size)
{
    for (const QImageQPixmap &record : list) {
        if (record.size == size)
            return record;
    }
    return QImageQPixmap();
}
