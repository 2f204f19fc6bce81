#pragma once

#include "NClock.h"

#include <QtGlobal>

// Installs itself as the source of both NClock clocks while it lives and
// moves only when the test says so. One at a time; the destructor restores
// the system's clocks.
//
//     FakeClock clock;          // wall = kStart, monotonic = kMonotonicStart
//     device.start(0);
//     clock.advance(50);        // 50 ms later, without waiting
//     clock.stepWall(3600000);  // the system's time set an hour forward
//
// Header-only, so any test that links the framework library can use it.
class FakeClock
{
public:
    // 2023-11-14T22:13:20Z, an arbitrary fixed instant.
    static constexpr qint64 kStart = 1'700'000'000'000;
    // The monotonic clock counts from an origin of its own, far from any
    // date, so code that takes one clock for the other shows.
    static constexpr qint64 kMonotonicStart = 86'400'000;

    explicit FakeClock(qint64 startMs = kStart) : m_now(startMs)
    {
        NClock::setSource([this] { return m_now; }, [this] { return m_monotonic; });
    }
    ~FakeClock() { NClock::setSource({}, {}); }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    // The wall clock.
    qint64 now() const { return m_now; }
    qint64 monotonicNow() const { return m_monotonic; }
    // Real time passes until the wall clock reads msSinceEpoch (not before
    // now: a wall clock set back is stepWall()).
    void set(qint64 msSinceEpoch) { advance(msSinceEpoch - m_now); }
    // Real time passes: both clocks move on.
    void advance(qint64 ms)
    {
        if (ms < 0)
            qFatal("FakeClock: time does not run back (%lld ms); stepWall() sets the wall clock back",
                   static_cast<long long>(ms));
        m_now += ms;
        m_monotonic += ms;
    }
    // The system's date and time is set forward (ms > 0) or back; no time
    // passes.
    void stepWall(qint64 ms) { m_now += ms; }

private:
    qint64 m_now;
    qint64 m_monotonic = kMonotonicStart;
};
