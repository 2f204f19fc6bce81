#pragma once

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>
#include <QSize>

// An icon drawn from SVG text held in memory, rendered afresh for every size
// asked for (and kept per size), so that a recoloured icon scales as cleanly
// as the plain icon of the same file does: a dark-theme icon in a 24-pixel
// label is 24 pixels, like its light twin, not the drawing's own 16.
class SvgTextIconEngine : public QIconEngine
{
public:
    // Null (see isNull) when the text is not an SVG that renders.
    explicit SvgTextIconEngine(const QByteArray &svg);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    // The drawing's own size scaled into `size`, keeping its proportions.
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QByteArray svg;
    QSize defaultSize;
    QHash<QString, QPixmap> rendered;
};
