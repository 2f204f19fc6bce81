#pragma once

#include "ConnectionHelper.h"
#include "ImageHolder.h"

#include <QPointer>
#include <QWidget>

// Shows the picture of an ImageHolder, scaled to fit with its shape kept and
// placed by the image alignment (centred by default). While it is shown and
// viewing it repaints on every change of the holder's picture; a hidden
// viewer does not. Each drawing is reported through redrawn(), with the
// painter still open, so that a directly connected receiver can draw over
// the picture.
//
// Without a holder it shows a black 4:3 picture. The holder is not owned;
// one that is destroyed leaves the viewer without a holder.
class ImageHolderViewer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(ImageHolder *imageHolder READ getImageHolder WRITE setImageHolder NOTIFY imageHolderChanged)
    Q_PROPERTY(bool isViewing READ getIsViewing WRITE setIsViewing NOTIFY isViewingChanged)
public:
    explicit ImageHolderViewer(QWidget *parent = nullptr);
    ~ImageHolderViewer() override;

    void setImageHolder(ImageHolder *holder);
    ImageHolder *getImageHolder() const { return holder; }

    // Takes effect at the next show, hide or reconnectToImageHolder(): until
    // then the viewer keeps following the holder as before.
    void setIsViewing(bool viewing);
    bool getIsViewing() const { return viewing; }

    void setImageAlignment(Qt::Alignment alignment);

public slots:
    void holderImageChanged();

signals:
    void imageHolderChanged(ImageHolder *value);
    void isViewingChanged(bool value);
    // The picture was drawn at (x, y) in the size w × h.
    void redrawn(QPainter *p, int x, int y, int w, int h);

protected slots:
    // Drops the connection to the holder; with reconnect, follows the holder
    // again when it is set and the viewer is shown and viewing.
    void reconnectToImageHolder(bool reconnect = true);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Qt::TransformationMode transformationMode = Qt::FastTransformation;
    QPointer<ImageHolder> holder;
    bool viewing = true;
    bool shown = false;
    Qt::Alignment imageAlignment = Qt::AlignCenter;
    ConnectionHelper connections;
};
