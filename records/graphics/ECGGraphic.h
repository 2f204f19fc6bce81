#pragma once

#include "BackgroundWork.h"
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
    // The markers of peaks (ms) in a record sampled at rate: each on its
    // peak's sample, labelled "R". Any thread.
    static GeneralDataGraphic::Markers peakMarkers(const QList<double> &peaks, double rate);
    // The marker's sample of a peak time (ms): the sample the peak lies on,
    // the one replacePeak takes for it.
    static qint64 markerSample(double peak, double rate);
    void clearMarkers();
    void setChannel(int channel);
    void setHorizontalScale(float mmPerSecond);
    void setVerticalScale(float mmPerMicrovolt);
    // Selects the peak's marker and centres the view on it.
    void selectPeak(int index);

    // Removes the peak at removeSample (the stored peak nearest to it within
    // half a sample) and adds one at addSample, at that sample's own time; a
    // negative value means none on that side, so a move below sample 0
    // removes. A peak added on a sample that already holds one merges with it.
    void replacePeak(qint64 removeSample, qint64 addSample);

    // The sample a peak at `sample` moves to by `ms` (±1, ±5, ±10) at `rate`:
    // a 1 ms move is at least one sample; partial samples round towards the
    // start of the record.
    static qint64 movedSample(qint64 sample, double rate, int ms);

    // Sample of the peak armed for a move by the next right click, -1: none.
    qint64 tactilePeak() const { return m_tactilePeak; }
    void setTactilePeak(qint64 sample) { m_tactilePeak = sample; }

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
    // Keeps the list of peaks an edit replaced for the next edit to write
    // into, or, while something else still holds it, has one of that room
    // made on a worker.
    void keepSpare(QList<double> replaced);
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
    // An empty list with the room of the analysis' peaks whose memory is in
    // use already, for the next edit to write its list into: a day's peaks
    // are megabytes, and memory taken anew costs the window a page fault
    // every few kilobytes, more than the copy itself. The peaks an edit
    // replaced, or a list made on a worker (m_spareMaking).
    QList<double> m_spare;
    BackgroundWork m_spareMaking;
    qint64 m_tactilePeak = -1;
};
