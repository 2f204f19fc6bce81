#pragma once

#include <QList>
#include <QtGlobal>

// Where the samples of a record lie on the clock the record started with, so
// that its time stays the time it ran (pauses left out): a stretch for which
// the device delivered nothing becomes a gap of samples "not recorded" at its
// place, and samples that come late are placed where they belong.
//
// The recorder tells it each packet as it arrives (time in ms on the
// monotonic clock, samples per channel) and writes what it decides, in order: gaps
// and the packets held until then. A packet is held only while a gap is
// suspected: the deficit of samples against the clock has grown by more
// than kGapMs over what the device usually lags. That happens after a
// stretch without delivery, which is either a loss (the device or its link
// stalled, or dropped what it had) or a delay (the window's thread was held
// up and the samples wait in the queue). Late samples arrive in a burst and
// shrink the deficit, and once it is back under kGapMs nothing was lost; a
// deficit that stops shrinking for kSettleMs while packets keep coming is
// a gap. It lies before the packets that came in step with the clock,
// after those that came late (a stack that could not keep them all keeps
// the oldest).
//
// The usual lag follows the device's own clock, which may run slower than
// real time (by up to kClockTolerance) without a gap being seen.
//
// Plain arithmetic with no clock of its own: every call gets the time, which
// must never run back (NClock::monotonicMs(), never the date and time the
// system is set to).
class RecordTimeline
{
public:
    // A deficit beyond the usual lag by more than this is a suspected gap;
    // smaller losses shift the record's time a little and stay unmarked.
    static constexpr qint64 kGapMs = 1000;
    // How long the deficit must stop shrinking, while packets come, before
    // a suspected gap is taken for one.
    static constexpr qint64 kSettleMs = 1000;
    // No packet is held longer than this.
    static constexpr qint64 kMaxHoldMs = 10000;
    // How much slower than real time a device may deliver without its
    // growing lag counting as gaps.
    static constexpr double kClockTolerance = 0.05;

    // What to write next: `gapSamples` samples per channel not recorded,
    // from sample `gapStart` of the record on (none when 0), then the next
    // `packets` held packets in the order they arrived.
    struct Step
    {
        qint64 gapStart = 0;
        qint64 gapSamples = 0;
        int packets = 0;
    };

    // A record at `rate` samples per second starts at nowMs; nothing placed.
    void start(double rate, qint64 nowMs);
    // The clock stops counting (a pause of the user's) until resume().
    // Settle first: held packets belong before the pause.
    void pause(qint64 nowMs);
    void resume(qint64 nowMs);
    bool isPaused() const { return m_pausedAtMs >= 0; }

    // A packet of `samples` samples per channel arrived; what can be
    // written now (nothing while a gap is suspected).
    QList<Step> arrive(qint64 nowMs, qint64 samples);
    // Decides everything held, and takes a deficit of more than minimumGapMs
    // left at nowMs for a gap at the end (the device delivered nothing
    // since): before a pause or the stop (kGapMs), or as a lost device
    // returns (0: all of its absence).
    QList<Step> settle(qint64 nowMs, qint64 minimumGapMs);

    // Samples per channel decided so far, gaps included.
    qint64 placedSamples() const { return m_placed; }
    int heldPackets() const { return int(m_held.size()); }
    double rate() const { return m_rate; }
    // Position in ms of a sample of the record.
    qint64 positionMs(qint64 sample) const;
    // The time, on the clock the calls give, of a position in ms, for a
    // position after the last pause.
    qint64 clockTimeMs(qint64 positionMs) const;

private:
    struct Arrival
    {
        qint64 timeMs = 0;
        qint64 samples = 0;
    };

    // Samples the clock owes at nowMs beyond those placed and held.
    double deficit(qint64 nowMs) const;
    double samplesIn(qint64 ms) const;
    void followUsualLag(qint64 nowMs, double deficitNow);
    QList<Step> releaseHeld();
    QList<Step> placeGap(qint64 nowMs);
    // The first held packet of those that came in step with the clock.
    int inStepFrom() const;

    double m_rate = 0.0;
    qint64 m_originMs = 0;
    qint64 m_pausedMs = 0;     // paused time before the current pause
    qint64 m_pausedAtMs = -1;  // the current pause's start, -1 = running
    qint64 m_placed = 0;
    QList<Arrival> m_held;
    qint64 m_heldSamples = 0;
    qint64 m_lastPlacedArrivalMs = 0;
    // The deficit the device usually runs at, in samples.
    double m_usualLag = 0.0;
    qint64 m_usualLagAtMs = 0;
    bool m_suspect = false;
    double m_suspectLow = 0.0;     // least excess seen while suspected
    double m_settleFrom = 0.0;     // excess when it last shrank markedly
    qint64 m_settledSinceMs = 0;
};
