#pragma once

#include "GeneralDataGraphic.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <optional>

class Experiment;
class GeneralDataProvider;
class QMouseEvent;
class QPainter;

// The record view of the records page: the ECG of the open record with an
// "R" marker at every R peak of its analysis, and the editing of those peaks
// with the mouse (Alt + click adds, Ctrl + click removes, the context menu
// moves). Every edit goes through replacePeak, after which changed() is
// emitted so the page can recalculate and rebuild the markers.
class ECGGraphic : public QWidget
{
    Q_OBJECT
public:
    explicit ECGGraphic(QWidget *parent = nullptr);

    // Not owned; null clears the view.
    void setExperiment(Experiment *experiment);
    Experiment *experiment() const { return m_experiment; }
    GeneralDataProvider *dataProvider() const { return m_provider; }
    GeneralDataGraphic *graph() const { return m_graph; }

    // The markers become the peaks, labelled "R".
    void updateMarkers();
    // The same with markers made beforehand (peakMarkers), for instance on a
    // worker: the view only swaps them in.
    void setMarkers(GeneralDataGraphic::Markers markers);
    // The markers of peaks (ms) in a record sampled at rate: the sample of
    // each peak's whole millisecond, labelled "R". Any thread.
    static GeneralDataGraphic::Markers peakMarkers(const QList<double> &peaks, float rate);
    // The marker's sample of a peak time (ms).
    static int markerSample(double peak, float rate);
    void clearMarkers();
    void setChannel(int channel);
    void setHorizontalScale(float mmPerSecond);
    void setVerticalScale(float mmPerMicrovolt);
    // Selects the peak's marker and centres the view on it.
    void selectPeak(int index);

    // Removes the peak at removeSample (the stored peak nearest to it within
    // half a sample) and adds one at addSample; a negative value means none on
    // that side, so a move below sample 0 removes. A peak added on a sample
    // that already holds one merges with it.
    void replacePeak(qint64 removeSample, qint64 addSample);

    // The sample a peak at `sample` moves to by `ms` (±1, ±5, ±10) at `rate`:
    // a 1 ms move is at least one sample; partial samples round towards the
    // start of the record.
    static qint64 movedSample(qint64 sample, float rate, int ms);

    // Sample of the peak armed for a move by the next right click, -1: none.
    int tactilePeak() const { return m_tactilePeak; }
    void setTactilePeak(int sample) { m_tactilePeak = sample; }

signals:
    void changed();
    void markerSelected(int index);
    void updateXscale(double deltaX);
    void updateYscale(double deltaY);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The markers of one edit of the peaks: the removed peak's gone, the
    // added one's there.
    void moveMarkers(std::optional<double> removed, std::optional<double> added);
    void applyTheme();
    void drawHoverHint(QPainter &p, int x, int y);
    void onGraphPressed(QMouseEvent *event);
    void onContextMenu(const QPoint &pos);
    bool hasRate() const;

    GeneralDataGraphic *m_graph = nullptr;
    GeneralDataProvider *m_provider = nullptr;
    Experiment *m_experiment = nullptr;
    // The graph's markers are those of the analysis' peaks (updateMarkers,
    // setMarkers), so an edit changes them where the peaks changed.
    bool m_markersShowPeaks = false;
    int m_tactilePeak = -1;
};
