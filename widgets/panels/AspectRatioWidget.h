#pragma once

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>

class NRectangle;
class QGridLayout;

// Keeps an inner area (and the widget placed in it) at a fixed aspect ratio,
// as large as fits whatever size this widget gets, and reports the inner
// size and, once an original size is known, the scale of the inner area
// against it.
//
// Until a ratio is given (0) the inner area is left as it is.
class AspectRatioWidget : public QWidget
{
    Q_OBJECT
public:
    // The ratio width / height, and width as the original size.
    AspectRatioWidget(double width, double height, QWidget *parent = nullptr);
    AspectRatioWidget(double aspectRatio, QWidget *parent);
    explicit AspectRatioWidget(QWidget *parent = nullptr);

    // A ratio other than the current one is applied at once.
    void setAspectRatio(double aspectRatio);
    // Also makes (width, height), in whole numbers, the original size the
    // scale is measured against. Either of them 0: nothing changes.
    void setAspectRatio(double width, double height);
    void setAspectRatio(QSize size);

    // The previous inner widget is deleted (later, see UIHelper); null only
    // removes it. The widget is kept at the inner area's size.
    void setInnerWidget(QWidget *widget);
    // Where the inner area sits in the free room; centred by default.
    void setInnerAlignment(Qt::Alignment alignment);
    void setInnerBackground(QColor colour);
    void setCommonBackground(QColor colour);

    double getAspectRatio() const { return aspectRatio; }
    // Inner width / original width; 0 until both are known.
    double getCurrentScale() const { return currentScale; }
    // Invalid until setAspectRatio(width, height).
    QSize getOriginalSize() const { return originalSize; }

signals:
    void resized(int resizedWidth, int resizedHeight);
    void changedScale(double scale);
    void changedAspectRatio(double scale);
    void changedOriginalSize(double width, double height);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    double aspectRatio = 0;
    double currentScale = 0;
    bool hasOriginalSize = false;
    QSize originalSize;
    QPointer<QWidget> innerWidget;
    QGridLayout *innerLayout = nullptr;
    QGridLayout *canvasLayout = nullptr;
    NRectangle *rectangle = nullptr;
};
