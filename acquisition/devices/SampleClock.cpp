#include "SampleClock.h"

#include "NClock.h"

#include <cmath>

void SampleClock::setRate(double samplesPerSecond)
{
    if (!(samplesPerSecond > 0.0))
        return;
    if (m_running) {
        // Count on from the last tick at the new rate.
        m_carry = dueSinceOrigin(m_lastTickMs) - double(m_delivered);
        m_originMs = m_lastTickMs;
        m_delivered = 0;
    }
    m_rate = samplesPerSecond;
}

double SampleClock::samplesPerMs() const
{
    return m_rate / 1000.0;
}

void SampleClock::restart()
{
    m_originMs = 0;
    m_lastTickMs = 0;
    m_delivered = 0;
    m_carry = 0.0;
    m_running = false;
}

int SampleClock::tick()
{
    const qint64 now = NClock::monotonicMs();
    if (!m_running || now - m_lastTickMs > kMaxCatchUpMs) {
        restart();
        m_running = true;
        m_originMs = now;
        m_lastTickMs = now;
        return 0;
    }
    // Counted from the origin rather than summed tick by tick, so rounding
    // never adds up: after T ms exactly floor(T x rate / 1000) samples.
    const qint64 due = qint64(std::floor(dueSinceOrigin(now))) - m_delivered;
    m_delivered += due;
    m_lastTickMs = now;
    return int(due);
}

qint64 SampleClock::lastTickMs() const
{
    return m_lastTickMs;
}

double SampleClock::sampleFraction() const
{
    if (!m_running)
        return 0.0;
    return dueSinceOrigin(m_lastTickMs) - double(m_delivered);
}

double SampleClock::dueSinceOrigin(qint64 ms) const
{
    // The product first: for a whole rate it is exact.
    return m_carry + double(ms - m_originMs) * m_rate / 1000.0;
}
