#pragma once

#include "ConnectionHelper.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QSvgRenderer;

// Paints an SVG or image icon scaled into the widget with its aspect ratio
// kept and centred. An SVG is drawn live by a renderer (so SVG animation
// plays while animate is on) and also kept as a still image at its natural
// size, which is what shows while the live drawing is off. Disabled, the icon
// is painted at half opacity, still; with the inverted behaviour it is the
// other way round: live while disabled, still while enabled.
class IconWidget : public QWidget
{
    Q_OBJECT
public:
    // setIcon(path, colour, sourceColour), then the fixed size when both of
    // its sides are above 0.
    explicit IconWidget(QString path = QString(), QString colour = QString(), QSize fixedSize = QSize(),
                        QString sourceColour = QString(), QWidget *parent = nullptr);

    // An SVG path (".svg" in any case) is recoloured from sourceColour (the
    // ink "#303030" when empty) to colour, unless colour is empty; any other
    // path is loaded as an image and the colours are ignored.
    void setIcon(QString path, QString colour = QString(), QString sourceColour = QString());

    // Draw live (true) or the still image (false); takes effect at the next
    // repaint.
    void animate(bool on);
    // Whether the SVG itself is animated (not the animate switch).
    bool isAnimated() const;
    // Live while disabled instead of while enabled. Repaints.
    void setInvertedEnabledBehavior(bool inverted);

    // A label of that fixed size showing the icon at path: for the colour
    // "none" the image file as it is; for an empty colour the ink icon
    // recoloured to white in a dark theme (the theme of this moment, not
    // bound); for any other colour the SVG recoloured from the ink to it.
    // Always scaled into the size with its aspect ratio kept. The caller owns
    // the label.
    static QLabel *PlainIconWidget(QString path, QSize size, QString colour = QString());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsLive() const;

    QImage stillImage;
    QSvgRenderer *renderer = nullptr;
    ConnectionHelper connections;
    bool svgAnimated = false;
    int iconWidth = 0;
    int iconHeight = 0;
    bool animateOn = true;
    bool invertedEnabledBehavior = false;
};
