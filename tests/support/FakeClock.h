#pragma once

#include "NClock.h"

#include <QtGlobal>

// Installs itself as the source of NClock while it lives and moves only when
// the test says so. One at a time; the destructor restores the system clock.
//
//     FakeClock clock;          // now = kStart
//     device.start(0);
//     clock.advance(50);        // 50 ms later, without waiting
//
// Header-only, so any test that links the framework library can use it.
class FakeClock
{
public:
    // 2023-11-14T22:13:20Z, an arbitrary fixed instant.
    static constexpr qint64 kStart = 1'700'000'000'000;

    explicit FakeClock(qint64 startMs = kStart) : m_now(startMs)
    {
        NClock::setSource([this] { return m_now; });
    }
    ~FakeClock() { NClock::setSource({}); }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    qint64 now() const { return m_now; }
    void set(qint64 msSinceEpoch) { m_now = msSinceEpoch; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now;
};
