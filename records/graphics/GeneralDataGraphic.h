#pragma once

#include "BackgroundWork.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class EDFDataProvider;
class EDFReader;
class GeneralDataProvider;
class RecordFileSamples;
class QLabel;
class QPainter;
class QScrollBar;
class QTimer;

// The samples of one record at a true physical scale: millimetres per second
// across, millimetres per microvolt up, every channel in its own row over a
// millimetre grid, with a line and a label at every whole second, markers at
// sample positions and a hover line. The scroll bar's value is the view's
// start in milliseconds; the view always starts on a whole second.
//
// Only the visible window is read, so the widget's memory does not grow with
// the record. A record file (EDFDataProvider) is read on a worker, through a
// reader of the view's own (RecordFileSamples), a window either side of the
// one shown with it: a disk that is slow or busy writing never holds the
// window. Until the samples are in the view draws what it has read of the
// window, each sample at its own place, and the rest as it comes; a scroll
// past what is being read drops that read. A provider held in memory is read
// as the view paints.
class GeneralDataGraphic : public QWidget
{
    Q_OBJECT
public:
    struct Colours
    {
        QColor marker{0xcc, 0x44, 0x00};
        QColor selectedMarker{0x82, 0x1e, 0xb0};
        QColor secondLine{0xbb, 0xbb, 0xbb};
        QColor signal{0x11, 0x55, 0x99};
        QColor dimmedChannel{0xcc, 0xcc, 0xcc};
        QColor hover{0x99, 0x99, 0x99};
        QColor grid{0xee, 0xee, 0xee};
        QColor minorGrid{0xee, 0xee, 0xee};
        QColor text{Qt::gray};
        QColor background{Qt::white};
    };

    // The height of the scroll bar under the traces.
    static constexpr int kScrollHeight = 16;

    explicit GeneralDataGraphic(QWidget *parent = nullptr);
    ~GeneralDataGraphic() override;

    // Not owned; null allowed. Markers become the record's annotations.
    void setDataProvider(GeneralDataProvider *provider);
    GeneralDataProvider *dataProvider() const { return m_provider; }

    void setHorizontalScale(float mmPerSecond);
    float horizontalScale() const { return m_horizontalScale; }
    void setVerticalScale(float mmPerMicrovolt);
    float verticalScale() const { return m_verticalScale; }
    void setGridVisible(bool visible);
    bool isGridVisible() const { return m_gridVisible; }
    // -1 for none: all channels in the signal colour.
    void setHighlightedChannel(int channel);
    int highlightedChannel() const { return m_highlightedChannel; }

    // Screen resolution in dots per millimetre; 0 (the default) takes it from
    // the physical DPI of the widget's screen.
    void setDotsPerMillimetre(double dots);
    double dotsPerMillimetre() const { return m_dotsPerMm; }
    double pixelsPerSecond() const { return m_pixelsPerSecond; }
    // Seconds that fit the width.
    double window() const { return m_window; }
    // Record time at the left edge, seconds.
    double start() const { return m_start; }
    QScrollBar *scrollBar() const { return m_scroll; }
    // The samples of the window shown now are in: those of a record file
    // read, or a provider that is read as the view paints.
    bool hasWindowSamples() const;

    Colours colours() const { return m_colours; }
    void setColours(const Colours &colours);

    // --- Markers -----------------------------------------------------------------
    // A line with a label at a sample.
    struct Marker
    {
        qint64 sample = 0;
        QString label;
        bool operator==(const Marker &other) const = default;
    };
    // Ascending by sample, at most one per sample. A day holds a marker at
    // every R peak: the view finds the visible ones and the selected one by
    // position, and an edit moves the list's memory, not a node per marker.
    using Markers = QList<Marker>;

    // At the sample nearest to the time (ms from the record's start).
    void addMarker(double ms, const QString &label, bool update = true);
    // Replaces a marker at the same sample.
    void addMarkerAtSample(qint64 sample, const QString &label, bool update = true);
    void removeMarkerAtSample(qint64 sample, bool update = true);
    // Keeps the selection index.
    void clearMarkers();
    // All markers at once, in place of those before.
    void setMarkers(Markers markers);
    const Markers &markers() const { return m_markers; }
    // The position of the first marker at or after the sample.
    static qsizetype markerFrom(const Markers &markers, qint64 sample);
    // The marker at the sample, added or relabelled.
    static void placeMarker(Markers &markers, qint64 sample, const QString &label);
    int selectedMarker() const { return m_selectedMarker; }
    void setSelectedMarker(int index);
    // Repaints only where a marker at the sample with the label stands (its
    // line and its label), for a marker added or removed without an update:
    // a day's view is not drawn whole again for the edit of one peak.
    void updateMarkerStrip(qint64 sample, const QString &label);
    // The markers shown selected before and selected now repainted, where
    // they differ; after changes of the markers made without an update.
    void updateSelection();

    // --- View --------------------------------------------------------------------
    // Goes to the whole second at or below; ignored past duration - window.
    // Seconds in double precision: late in a long record single precision
    // holds them to no better than 16 ms, and a time just short of a whole
    // second would go to the next one.
    void setPosition(double seconds);
    void centerOn(double seconds);

    // --- Queries (x in widget pixels) -------------------------------------------
    QMap<qint64, QString> markersNear(int x, int tolerancePx) const;
    // values: one per channel, in microvolts whatever unit the record stores.
    void sampleInfoAt(int x, qint64 &sample, double &seconds, QList<float> &values,
                      QMap<qint64, QString> &nearMarkers, int tolerancePx) const;
    // -1 when it cannot be computed.
    int sampleToX(qint64 sample) const;

    // The samples of every channel from one position on, as a worker read
    // them: the same number of each.
    struct Stretch
    {
        qint64 first = 0;
        // The end read up to: a file shorter than its record gives fewer
        // samples, and holds no more up to here.
        qint64 reach = 0;
        QList<QList<float>> channels;
        qint64 end() const { return first + (channels.isEmpty() ? 0 : channels.first().size()); }
    };

    // What one screen or page of content is drawn from: the view's state as
    // it is now, copied, so that a printout drawn on another thread (with a
    // provider of its own in m_provider) sees no change the window makes
    // meanwhile. Its members bear the view's own names, which its drawing
    // reads.
    struct Scene
    {
        GeneralDataProvider *m_provider = nullptr;
        Markers m_markers;
        Colours m_colours;
        int m_selectedMarker = -1;
        int m_highlightedChannel = -1;
        float m_verticalScale = 1;
        bool m_gridVisible = false;
        // Where the traces come from when set, in place of m_provider's
        // reads: what is not in it is not drawn.
        std::shared_ptr<const Stretch> m_stretch;

        // One screen or page of content from `start`, `window` seconds wide;
        // traces and markers in lines lineWidth pixels wide. On the thread
        // that reads m_provider.
        void drawContent(QPainter &p, int width, int height, double start, double window, double dotsPerMm,
                         double pixelsPerSecond, int lineWidth = 1) const;
    };
    Scene scene() const;

signals:
    void markerSelected(int index);
    // The samples of the window shown now came in from the worker (after a
    // new provider, a scroll, a resize, a new filtered copy); the view
    // repaints with them.
    void windowSamplesIn();
    void onMousePressEvent(QMouseEvent *event);
    // Receivers draw into the hover picture; connect directly.
    void hoverDraw(QPainter &p, int x, int y);

public slots:
    void drawHover();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void computeScale();
    // The sample of the selected marker, none when no marker is selected.
    std::optional<qint64> selectedSample() const;
    // The whole view repainted, the selection as it is now with it.
    void updateMarkers();
    double screenDotsPerMm() const;
    double secondsAt(int x) const;
    // The samples the window shown now takes, first and end, as the
    // provider's reads take seconds.
    std::pair<qint64, qint64> windowSamples() const;
    bool stretchHolds(qint64 from, qint64 to) const;
    // Starts the read of the record file's samples around the window when
    // what was read does not reach far enough on either side.
    void readWindow();
    // Lets go of the reader, and of a read on its way without waiting for it.
    void dropReader();

    GeneralDataProvider *m_provider = nullptr;
    // The record file m_provider reads, when it reads one.
    EDFDataProvider *m_fileProvider = nullptr;
    QMetaObject::Connection m_sourceChanges;
    std::shared_ptr<RecordFileSamples> m_reader;
    // The file the reader was made for: the provider's record or its
    // filtered copy; a reader made again when the provider changes it.
    const EDFReader *m_readerSource = nullptr;
    QString m_readerPath;
    bool m_renewReader = false;
    // What was read, of the reader's file when current.
    std::shared_ptr<const Stretch> m_stretch;
    bool m_stretchCurrent = false;
    BackgroundWork m_read;
    bool m_reading = false;
    qint64 m_readingFrom = 0;
    qint64 m_readingTo = 0;
    // The read last asked for; one asked before it ends early.
    std::shared_ptr<std::atomic<quint64>> m_wanted = std::make_shared<std::atomic<quint64>>(0);
    quint64 m_requests = 0;
    QScrollBar *m_scroll = nullptr;
    QLabel *m_overlay = nullptr;
    QTimer *m_hoverTimer = nullptr;
    Markers m_markers;
    // The sample of the marker painted as selected, as of the last repaint
    // the markers asked for.
    std::optional<qint64> m_shownSelection;
    Colours m_colours;
    int m_selectedMarker = -1;
    int m_highlightedChannel = -1;
    float m_horizontalScale = 10;
    float m_verticalScale = 1;
    double m_start = 0;
    double m_fixedDotsPerMm = 0;
    double m_dotsPerMm = 0;
    double m_pixelsPerSecond = 0;
    double m_window = 0;
    bool m_gridVisible = false;
};

Q_DECLARE_TYPEINFO(GeneralDataGraphic::Marker, Q_RELOCATABLE_TYPE);
