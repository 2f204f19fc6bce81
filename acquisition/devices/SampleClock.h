#pragma once

#include <QtGlobal>

// Paces a virtual device in real time: each tick() says how many whole
// samples per channel fell due since the previous tick, carrying the fraction
// over, so the delivered rate is exact however late or early the device's
// timer fires. Time comes from NClock's monotonic clock, so a change of the
// system's date and time neither bursts nor stalls the device.
//
// Call order: setRate(), then tick() on every timer tick; restart() when the
// device (re)starts. The first tick after restart() only starts the clock and
// yields 0.
class SampleClock
{
public:
    // Longest time one tick catches up on. After a longer gap (the window's
    // thread was held up, the machine slept) the clock starts again instead
    // of delivering the whole gap in one block.
    static constexpr qint64 kMaxCatchUpMs = 10000;

    // Samples per second per channel; ignored unless above 0, so the clock
    // keeps its previous rate. A change while running keeps the fraction
    // already due.
    void setRate(double samplesPerSecond);
    double samplesPerMs() const;

    void restart();
    // Samples due now per channel; 0 on the first tick after restart().
    int tick();

    // Time of the last tick on NClock::monotonicMs(); 0 before the first one.
    qint64 lastTickMs() const;
    // Part of a sample due but not yet delivered, 0 <= fraction < 1.
    double sampleFraction() const;

private:
    // Samples due from m_originMs to `ms`, fractional, with m_carry added.
    double dueSinceOrigin(qint64 ms) const;

    double m_rate = 0.0;          // samples per second
    qint64 m_originMs = 0;        // time the count started at
    qint64 m_lastTickMs = 0;
    qint64 m_delivered = 0;       // whole samples handed out since m_originMs
    double m_carry = 0.0;         // fraction brought over from a rate change
    bool m_running = false;       // a first tick has started the count
};
