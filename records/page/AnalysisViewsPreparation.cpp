#include "AnalysisViewsPreparation.h"

#include "ECGGraphic.h"
#include "EDFDataProvider.h"
#include "Experiment.h"

#include <QObject>
#include <QString>

#include <utility>

bool AnalysisViewsPreparation::Views::madeOf(const Experiment &analysis, KavrolinthCommon::DimensionRR unit) const
{
    return this->unit == unit && peaks.constData() == analysis.peaks.constData()
           && peaks.size() == analysis.peaks.size();
}

AnalysisViewsPreparation::AnalysisViewsPreparation(QObject *context, std::function<void(Views)> show)
    : m_context(context), m_show(std::move(show))
{
}

bool AnalysisViewsPreparation::start(const Experiment &analysis, KavrolinthCommon::DimensionRR unit,
                                     int intervalsMode)
{
    if (analysis.peaks.size() < Experiment::kManyPeaks || analysis.dataProvider()->getChannelCount() < 1)
        return false;
    m_running = true;
    // Copies: the analysis may change or go while the worker runs. The RR
    // series is made there too; until it arrives the analysis keeps the
    // series of the peaks before, which the views still show.
    m_work.start(
        m_context, QStringLiteral("Analysis views"),
        [peaks = analysis.peaks, rate = analysis.dataProvider()->getSamplingRate(), unit,
         mode = intervalsMode](const BackgroundWork::Control &control) mutable {
            // A record left meanwhile takes nothing: what was made for it is
            // freed here, not on the window's thread.
            Views views;
            // Moved on, not copied: the finished work is kept until the next
            // one, and a copy it held would keep the analysis from editing
            // its peaks in the memory they take.
            views.peaks = std::move(peaks);
            views.unit = unit;
            views.series = RRSeries::fromPeaks(views.peaks, unit, &views.counts);
            if (control.stopped())
                return Views{};
            views.markers = ECGGraphic::peakMarkers(views.peaks, rate);
            if (control.stopped())
                return Views{};
            views.intervals = RhythmogrammLayout::build(views.series.rrMarkedInUnit, mode);
            views.intervalsMode = mode;
            views.intervalsFrom = views.series.rrMarkedInUnit;
            if (control.stopped())
                return Views{};
            return views;
        },
        [this](Views views) {
            m_running = false;
            m_show(std::move(views));
        });
    return true;
}

void AnalysisViewsPreparation::stop()
{
    m_work.stop();
    m_running = false;
}

void AnalysisViewsPreparation::abandon()
{
    m_work.abandon();
    m_running = false;
}
