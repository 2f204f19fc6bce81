/*
 * Turns resource paths into icons and images, recolouring SVGs as text on the way. The icon
 * methods normalise the path, look their key up in one shared hash and build only on a miss,
 * storing the result under that key. recolorSVG is the common source of the recoloured drawings:
 * iconColored hands its text to an icon engine, while svgColored renders it to an image, on which
 * iconColoredWithText then paints. recolorSVG and svgColored bypass the hash and read the file on
 * each call.
 */
#include "MediaHelper.h"

#include "SvgTextIconEngine.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QTextOption>

#include <algorithm>

const QString MediaHelper::Ink = QStringLiteral("#303030");

namespace {

// Never destroyed: icons hold pixmaps, which must not outlive the
// application object, and the cache is meant to last as long as the process.
QHash<QString, QIcon> &iconCache()
{
    static auto *const cache = new QHash<QString, QIcon>();
    return *cache;
}

// Sets (or adds) the fill attribute of the root element.
void setRootFill(QString &svg, const QString &colour)
{
    const qsizetype start = svg.indexOf(QLatin1String("<svg"));
    if (start < 0)
        return;
    // Counted from the root tag, so the '>' of an XML declaration in front of it is not taken for
    // the tag's end.
    const qsizetype end = svg.indexOf(QLatin1Char('>'), start);
    if (end < 0)
        return;
    const QString attribute = QStringLiteral("fill=\"%1\"").arg(colour);
    const qsizetype fill = svg.indexOf(QLatin1String("fill=\""), start);
    // The search may run on into a child element; a hit beyond end belongs to that child and must
    // not be changed.
    if (fill > 0 && fill < end) {
        // The 6 skips fill=" itself. With fill="none" at 10, the closing quote is found at 20 and
        // 11 characters are replaced.
        const qsizetype closingQuote = svg.indexOf(QLatin1Char('"'), fill + 6);
        if (closingQuote >= 0) {
            svg.replace(fill, closingQuote + 1 - fill, attribute);
            return;
        }
    }
    svg.insert(end, QLatin1Char(' ') + attribute);
}

} // namespace

QString MediaHelper::resourcePath(QString path)
{
    return path.replace(QLatin1String("qrc:/"), QLatin1String(":/"));
}

QIcon MediaHelper::icon(QString path)
{
    // Both spellings of a path must give the same key, or one file would be cached twice.
    if (path.startsWith(QLatin1String("qrc:/")))
        path.replace(0, 5, QStringLiteral(":/"));
    QHash<QString, QIcon> &cache = iconCache();
    auto found = cache.constFind(path);
    if (found == cache.constEnd())
        found = cache.insert(path, QIcon(path));
    return found.value();
}

QIcon MediaHelper::iconColored(QString path, QString targetColour, QString sourceColour)
{
    // The map runs from source to target, the reverse of the parameter order.
    return iconColored(path, QMap<QString, QString>{{sourceColour, targetColour}});
}

QIcon MediaHelper::iconColored(QString path, QMap<QString, QString> colours)
{
    path = resourcePath(path);
    if (colours.isEmpty())
        return icon(path);
    // QMap hands out its keys sorted, so equal maps give equal keys however they were filled. Ink
    // to "#ffffff" for ":/a.svg" gives "#303030#ffffff:/a.svg".
    const QString key = colours.keys().join(QLatin1Char('-')) + colours.values().join(QLatin1Char('-')) + path;
    QHash<QString, QIcon> &cache = iconCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();

    QIcon made;
    if (!path.contains(QLatin1String(".svg"))) {
        const QImage image(path);
        if (!image.isNull())
            made = QIcon(QPixmap::fromImage(image));
    } else {
        // Rendered from the recoloured text at whatever size is asked for, so
        // it scales like the plain icon of the same file.
        auto *engine = new SvgTextIconEngine(recolorSVG(path, colours).toUtf8());
        // A QIcon takes ownership of its engine; an engine that is not handed over has to be
        // deleted here.
        if (engine->isNull())
            delete engine;
        else
            made = QIcon(engine);
    }
    cache.insert(key, made);
    return made;
}

QString MediaHelper::recolorSVG(QString path, QString targetColour, QString sourceColour)
{
    return recolorSVG(path, QMap<QString, QString>{{sourceColour, targetColour}});
}

QString MediaHelper::recolorSVG(QString path, QMap<QString, QString> colours)
{
    QFile file(resourcePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString svg = QString::fromUtf8(file.readAll().trimmed());
    bool first = true;
    // Pairs are applied in key order to the same text, so a later pair also sees what earlier ones
    // wrote. The root fill comes from the smallest key, and an empty key sorts before the others.
    for (auto it = colours.constBegin(); it != colours.constEnd(); ++it) {
        const QString source = it.key().isEmpty() ? Ink : it.key();
        if (first) {
            setRootFill(svg, it.value());
            first = false;
        }
        svg.replace(source, it.value());
    }
    return svg;
}

QImage MediaHelper::svgColored(QString path, QString targetColour, QString sourceColour)
{
    return svgColored(path, QMap<QString, QString>{{sourceColour, targetColour}});
}

QImage MediaHelper::svgColored(QString path, QMap<QString, QString> colours)
{
    const QString svg = recolorSVG(path, colours);
    if (svg.isEmpty())
        return QImage();
    return QImage::fromData(svg.toUtf8());
}

QIcon MediaHelper::iconColoredWithText(QString path, QString colour, QString text, double fontPercent, bool bold,
                                       Qt::Alignment alignment, double marginXPercent, double marginYPercent,
                                       QString sourceColour)
{
    path = resourcePath(path);
    const QString key = colour + path + text;
    QHash<QString, QIcon> &cache = iconCache();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();

    QImage image = svgColored(path, colour, sourceColour);
    QIcon made;
    if (!image.isNull()) {
        // For a 200x100 image, a fontPercent of 50 gives 50 pixel text, and a marginXPercent of 10
        // gives a box starting at 20 and 160 wide.
        const int width = image.width();
        const int height = image.height();
        QPainter painter(&image);
        QFont font = painter.font();
        // A pixel size below 1 is refused by QFont with a warning.
        font.setPixelSize(std::max(1, int(height * fontPercent / 100.0)));
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(QColor(colour));
        // The same margin below as above keeps the box inside the image.
        const QRectF box(int(width * marginXPercent / 100.0), int(height * marginYPercent / 100.0),
                         int((100.0 - 2.0 * marginXPercent) * width / 100.0),
                         int((100.0 - 2.0 * marginYPercent) * height / 100.0));
        painter.drawText(box, text, QTextOption(alignment));
        // Painting has to be finished before the image is converted to a pixmap.
        painter.end();
        made = QIcon(QPixmap::fromImage(image));
    }
    cache.insert(key, made);
    return made;
}
