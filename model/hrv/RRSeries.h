#pragma once

#include "KavrolinthCommon.h"

#include <QList>

#include <vector>

// The RR-interval series derived from R-peak times. Intervals are whole
// milliseconds; the "InUnit" lists hold the same intervals in a display unit,
// truncated toward zero. A rejected interval is stored negated.
struct RRSeries
{
    // The analysis window holds at most this many accepted intervals.
    static constexpr int WindowLength = 300;
    // No heart, of a human or a rodent, pauses for a minute between two
    // beats: a longer interval comes from a damaged peak list.
    static constexpr int LongestIntervalMs = 60000;

    QList<int> rrIntervals;    // differences of successive peaks
    QList<int> rrMarked;       // rrIntervals, rejected ones negated; a negative
                               // interval (peaks out of order) is always rejected
    QList<int> rrValid;        // the accepted intervals, in order: the analysed series
    QList<int> rrMarkedInUnit; // rrMarked in `unit`; empty when nothing was accepted
    QList<int> rrValidInUnit;  // rrValid in `unit`; empty when nothing was accepted
    QList<float> rhythmogram;  // rrMarkedInUnit as floats, rejected ones included
    KavrolinthCommon::DimensionRR unit = KavrolinthCommon::BPM;

    // How many plausible intervals (isPlausibleInterval) a series holds of
    // each length: their median sets the band of accepted intervals, and an
    // edit of a peak changes a count or two, not the whole list to sort.
    struct PlausibleCounts
    {
        std::vector<int> counts; // by length in ms; empty until filled
        qsizetype total = 0;
        void add(int interval, int change);
        // The median of the plausible intervals, as median() gives it; 0
        // without any.
        int median() const;
    };

    // Every series from peak times in ms (kept in the order given). Fewer
    // than two peaks give empty series. With counts, they are made the
    // counts of the series' intervals.
    static RRSeries fromPeaks(const QList<double> &peaksMs, KavrolinthCommon::DimensionRR unit,
                              PlausibleCounts *counts = nullptr);
    // A series made of `before` (fromPeaks with counts, or update) made the
    // series of `after` in the same unit, counts included, as fromPeaks
    // makes it. After an edit of a peak of a day only the intervals around
    // it are worked out again; the band moving with the median marks them
    // all anew.
    static void update(RRSeries &series, PlausibleCounts &counts, const QList<double> &before,
                       const QList<double> &after);

    // (int)(peaks[i] - peaks[i - 1]) for i >= 1, truncated toward zero and
    // held inside the int range.
    static QList<int> intervalsFromPeaks(const QList<double> &peaksMs);
    // Whether an interval (ms) can be a heart's: 0 to LongestIntervalMs.
    // Others are rejected before any arithmetic.
    static bool isPlausibleInterval(int intervalMs);
    // The intervals the marking accepted: the positive entries. An interval
    // of 0 ms (two peaks at one time) is never a beat, whatever the marking
    // made of it.
    static QList<int> validIntervals(const QList<int> &marked);
    // Each value through KavrolinthCommon::toDimension, truncated toward zero.
    static QList<int> inUnit(const QList<int> &ms, KavrolinthCommon::DimensionRR unit);

    // The analysis window of a series: the entries from `offset` (a negative
    // offset counts as 0), at most WindowLength of them; empty when the
    // offset is at or past the end.
    static QList<int> window(const QList<int> &values, int offset);
};
