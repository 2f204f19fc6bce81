#pragma once

#include "BackgroundWork.h"
#include "GeneralDataGraphic.h"
#include "KavrolinthCommon.h"
#include "RRSeries.h"
#include "RhythmogrammLayout.h"

#include <QList>

#include <functional>

class Experiment;
class QObject;

// The views' share of refreshing an analysis with many peaks, made on a
// worker: the RR series, the ECG view's markers and the intervallogram's
// series, each a noticeable while of the window's thread for a day's peaks.
// The worker takes copies, so the analysis may change or go meanwhile; what
// it made reaches show() on the context's thread, for the records page to
// swap into its views.
//
// Made, started and stopped on the context's thread.
class AnalysisViewsPreparation
{
public:
    struct Views
    {
        // The peaks they were made of, and the unit.
        QList<double> peaks;
        KavrolinthCommon::DimensionRR unit = KavrolinthCommon::BPM;
        RRSeries series;
        RRSeries::PlausibleCounts counts;
        GeneralDataGraphic::Markers markers;
        RhythmogrammLayout::Series intervals;
        int intervalsMode = 0;
        QList<int> intervalsFrom;

        // Made of the analysis' peaks as they are now, in unit: neither
        // changed since the work started.
        bool madeOf(const Experiment &analysis, KavrolinthCommon::DimensionRR unit) const;
    };

    AnalysisViewsPreparation(QObject *context, std::function<void(Views)> show);

    // Starts making the views of the analysis' peaks in unit, the
    // intervallogram in intervalsMode, over a run still going. False, with
    // nothing started, for an analysis with fewer than Experiment::kManyPeaks
    // peaks or without a signal, whose views are made at once.
    bool start(const Experiment &analysis, KavrolinthCommon::DimensionRR unit, int intervalsMode);
    // A run is going: its views have not been shown yet.
    bool isRunning() const { return m_running; }
    // Ends the run and waits for it.
    void stop();
    // Ends the run without waiting for it: nothing of it is shown.
    void abandon();

private:
    QObject *m_context;
    std::function<void(Views)> m_show;
    BackgroundWork m_work;
    bool m_running = false;
};
