#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>

// Keeps one picture and announces its changes, so that any number of views
// can show the same, changing picture. The width and height follow the image
// on every setImage; set by hand they only change the properties.
class ImageHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QImage image READ getImage WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int height READ getHeight WRITE setHeight NOTIFY heightChanged)
public:
    // Starts with a 3 × 2 gray picture, and the width and height of it.
    explicit ImageHolder(QObject *parent = nullptr);

    Q_INVOKABLE void setPixmap(QPixmap pixmap);
    Q_INVOKABLE void setWidth(int width);
    Q_INVOKABLE void setHeight(int height);
    int getWidth() const { return width; }
    int getHeight() const { return height; }

public slots:
    // A 10 × 10 picture of the colour.
    virtual void setEmptyImage(QColor colour);
    // Keeps a copy of its own: a caller that paints on its image afterwards
    // does not change the held one.
    virtual void setImage(QImage image);
    virtual QImage getImage();

signals:
    void widthChanged(int value);
    void heightChanged(int value);
    // After every setImage, whether or not the picture differs.
    void imageChanged();

private:
    int height = 2;
    int width = 3;
    QImage image;
};
