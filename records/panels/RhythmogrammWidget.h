#pragma once

#include "BaseDataSequenceWidget.h"
#include "RhythmogrammLayout.h"

#include <optional>

class QMenu;
class QScrollBar;

// The intervallogram: one bar per RR interval of the record in recording
// order, in the display unit. The bars of the analysis window, the rejected
// intervals and the selected interval have colours of their own; the chart
// scrolls sideways when the bars do not fit and follows the analysis window
// when it moves. A click on a bar selects it and reports it (rrClicked).
class RhythmogrammWidget : public BaseDataSequenceWidget
{
    Q_OBJECT
public:
    explicit RhythmogrammWidget(QWidget *parent = nullptr);

    QString getTitle() const override;

    // A position in Experiment::rrMarkedInUnit; -1 for none.
    void setSelectedRR(int sourcePosition);
    int selectedRR() const { return m_selectedRR; }

    // One of Experiment::RhythmogrammMode; rebuilds the series.
    void setMode(int mode);
    int mode() const { return m_mode; }
    // Bars measured from the smallest value instead of from 0.
    void setFromMinimum(bool on);
    bool fromMinimum() const { return m_fromMinimum; }

    const RhythmogrammLayout::Series &series() const { return m_series; }
    // The series the next rebuild for an analysis takes instead of building
    // it, made beforehand (RhythmogrammLayout::build of the analysis's
    // rrMarkedInUnit in mode, given as builtFrom), for instance on a
    // worker. Ignored when the mode changed meanwhile.
    void usePrepared(RhythmogrammLayout::Series series, int mode, QList<int> builtFrom);
    int scrollOffset() const { return m_scrollOffset; }
    int visibleCount() const { return m_visibleCount; }
    float barWidth() const { return m_barWidth; }
    QScrollBar *scrollBar() const { return m_scrollBar; }

    // The menu of the modes and the height switch, built for the current
    // state; the caller runs and deletes it.
    QMenu *createContextMenu(QWidget *parent = nullptr);

signals:
    // index: the display position clicked; originalIndex: its position in
    // Experiment::rrMarkedInUnit.
    void rrClicked(int index, int originalIndex);

protected:
    void onExperimentChanged() override;
    void paintReport(QPainter *painter) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What a paint works out about the view; the screen keeps it, the
    // report paints with a copy so the screen's scrolling stays put.
    struct View
    {
        int scrollOffset = 0;
        int visibleCount = 0;
        int rejectedBefore = 0;
        int barWidth = 0;
        bool needsScrollBar = false;
    };

    void rebuild();
    void paintChart(QPainter *painter, const QRect &rect, View &view) const;
    void followWindow(int offset);
    void showContextMenu(const QPoint &pos);

    RhythmogrammLayout::Series m_series;
    std::optional<RhythmogrammLayout::Series> m_prepared;
    int m_preparedMode = 0;
    QList<int> m_preparedFrom;
    // The intervals and the mode m_series was made of: the next rebuild
    // changes it where the analysis' intervals differ from them.
    QList<int> m_builtFrom;
    int m_builtMode = 0;
    int m_mode = 0;
    float m_plotLeft = 0;
    float m_barWidth = 0;
    bool m_fromMinimum = false;
    int m_selectedRR = -1;
    int m_scrollOffset = 0;
    int m_rejectedBefore = 0;
    int m_visibleCount = 0;
    QScrollBar *m_scrollBar = nullptr;
};
