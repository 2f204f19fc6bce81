#pragma once

#include "SignalChannelStyle.h"

#include <QColor>
#include <QList>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

class UpdateTimer;

// The live multichannel trace of the device page, drawn like a paper
// recorder: a cursor sweeps left to right over a millimetre grid, each strip
// of new samples overwrites the old trace just ahead of it, and at the right
// edge it wraps. Speed is in mm/s and the vertical scale in µV/mm, on real
// screen millimetres. The widget knows nothing of devices or settings; the
// live tab feeds it blocks and scales.
//
// Drawing is incremental into an off-screen image: only the strip of newly
// arrived samples is erased (from the background layer) and drawn; grid and
// texts live in layers of their own, rendered once per geometry change.
class SignalGraphic : public QWidget
{
    Q_OBJECT
public:
    enum ColorRole { Background, SecondLines, ChannelText, GridLine, GridSubLine, AnnotationMark };

    explicit SignalGraphic(QWidget *parent = nullptr);
    ~SignalGraphic() override;

    void setChannelNames(const QStringList &names);
    void setVisibleChannels(const QStringList &names);
    // index counts in the order of all channel names; others are ignored.
    void setChannelScale(int index, double scale);
    void addValueChannel(const QString &name);

    // One list per channel, µV. Blocks before any channel exists are dropped.
    void addData(const QList<QList<float>> &block);

    void setSamplingRate(double hz);
    void setSpeed(double mmPerSecond);
    void setVerticalScale(double microvoltsPerMm);
    // The screen's pixels per millimetre are read once at construction; this
    // replaces them (a screen whose physical size is misreported, tests).
    void setPixelsPerMm(double pixelsPerMm);

    void setFrozen(bool frozen);
    void setAntialiasing(bool on);
    void setStepMode(bool on);
    void setSecondsLabels(bool on);
    void setColor(ColorRole role, const QColor &color);

    // A label at the cursor, shown with the next painted strip.
    void addAnnotationMark(const QString &text);

    static QString formatAmplitude(int microvolts);
    static QString formatTime(int milliseconds);

    // Read-only state, for the live tab and for tests.
    double pixelsPerMm() const { return m_pixelsPerMm; }
    double pixelsPerSample() const { return m_pixelsPerSample; }
    double pixelsPerMicrovolt() const { return m_pixelsPerMicrovolt; }
    int minimumPendingSamples() const { return m_minPending; }
    int visibleSamples() const { return m_visibleSamples; }
    double visibleSeconds() const;
    double cursor() const { return m_cursor; }
    bool isFrozen() const { return m_frozen; }
    QStringList channelNames() const { return m_allNames; }
    QStringList visibleChannels() const { return m_visibleNames; }
    QList<double> baselines() const { return m_baselines; }
    QList<int> pendingSamples() const;
    QList<SignalChannelStyle> channelStyles() const { return m_styles; }
    QList<QRect> labelBoxes() const { return m_labelBoxes; }

public slots:
    // Run by the overlay timer: the value channels and the measuring ruler.
    void renderOverlay();

signals:
    void onWheelEvent(int delta, bool ctrl, bool alt);
    void onResized();
    void visibleSecondsChanged(double seconds);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap makeLayerPixmap() const;
    void recreatePixmaps();
    void renderBackground();
    void recomputeSampleScale();
    void drawStrips();
    // False while the rate, speed or vertical scale make no picture (no
    // device yet, a zero scale): nothing is drawn and no time is computed.
    bool canDrawTraces() const;

    double m_pixelsPerMm = 1.0;
    double m_speed = 1.0;
    double m_samplingRate = 1.0;
    double m_microvoltsPerMm = 1.0;
    double m_pixelsPerSample = 1.0;
    double m_pixelsPerMicrovolt = 1.0;
    int m_minPending = 1;
    int m_visibleSamples = 1;
    double m_cursor = 0.0;
    bool m_frozen = false;
    bool m_secondsLabels = false;
    bool m_antialiasing = false;
    bool m_stepMode = false;
    bool m_pressed = false;
    QPoint m_pressPoint;
    QPoint m_movePoint;

    QStringList m_allNames;
    QStringList m_visibleNames;
    QList<SignalChannelStyle> m_styles;
    QList<QList<float>> m_buffers;
    QList<double> m_baselines;
    QList<double> m_lastY;
    QStringList m_valueChannels;
    QList<QRect> m_labelBoxes;

    QPixmap m_sweep;
    QPixmap m_background;
    QPixmap m_text;
    QPixmap m_frozenCopy;
    QPixmap m_overlay;

    QColor m_backgroundColor = Qt::white;
    QPen m_secondPen;
    QPen m_channelTextPen;
    QPen m_gridPen;
    QPen m_gridSubPen;
    QPen m_annotationPen;
    QPen m_cursorPen;
    QPen m_rulerPen;

    UpdateTimer *m_overlayTimer = nullptr;
    UpdateTimer *m_repaintTimer = nullptr;
};
