#pragma once

#include <QIcon>
#include <QImage>
#include <QMap>
#include <QString>

// Icons from the resource tree, kept in one process-wide cache, and SVG
// icons recoloured by rewriting their text before they are rendered. Icon
// SVGs are drawn in the ink colour "#303030" (or leave shapes without a
// colour, which the root fill set here then paints).
//
// Every icon is built at most once per key and kept for the life of the
// process, also when its file was missing (the empty icon is kept): theme
// bindings re-apply icons on every theme change and rely on that being a
// lookup. Paths may begin with "qrc:/", which is read as ":/".
//
// Colour maps go from a source colour, written exactly as in the SVG text, to
// its replacement; an empty source stands for the ink. GUI thread only.
class MediaHelper
{
public:
    MediaHelper() = delete;

    static const QString Ink; // "#303030"

    // The plain icon of path.
    static QIcon icon(QString path);
    // The icon recoloured; an empty map gives the plain icon. It is drawn
    // from the recoloured text at every size asked for (svgColored is the
    // same drawing at the SVG's own size). Files that are not SVG are loaded
    // as images, unchanged.
    static QIcon iconColored(QString path, QString targetColour, QString sourceColour = Ink);
    static QIcon iconColored(QString path, QMap<QString, QString> colours);

    // The SVG text with the root element's fill set to the first target
    // colour and every source colour replaced by its target; empty when the
    // file cannot be read. Not cached.
    static QString recolorSVG(QString path, QString targetColour, QString sourceColour = Ink);
    static QString recolorSVG(QString path, QMap<QString, QString> colours);

    // recolorSVG rendered at the SVG's own size; null when it cannot be read.
    static QImage svgColored(QString path, QString targetColour, QString sourceColour = Ink);
    static QImage svgColored(QString path, QMap<QString, QString> colours);

    // The recoloured SVG with text drawn over it in the same colour: a font of
    // fontPercent of the image height, inside the image less the margins
    // (percentages of its width and height on each side), placed by
    // alignment. Cached by colour, path and text.
    static QIcon iconColoredWithText(QString path, QString colour, QString text, double fontPercent = 50.0,
                                     bool bold = false, Qt::Alignment alignment = Qt::AlignCenter,
                                     double marginXPercent = 0.0, double marginYPercent = 0.0,
                                     QString sourceColour = Ink);

private:
    static QString resourcePath(QString path);
};
