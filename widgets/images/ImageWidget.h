#pragma once

#include <QImage>
#include <QWidget>

// Shows an image of its own, scaled to fit with its shape kept and centred.
class ImageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ImageWidget(QWidget *parent = nullptr);

    void setImage(QImage image);
    void setTransformationMode(Qt::TransformationMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image;
    Qt::TransformationMode transformationMode = Qt::FastTransformation;
};
