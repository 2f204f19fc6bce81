#include "RecordTimeline.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples that came late at the end of a burst, fewer than this, may be
// taken for samples in step with the clock.
constexpr qint64 kInStepSlackMs = RecordTimeline::kGapMs / 4;
// A deficit that shrinks by less than this is still settled: packets come
// in clumps, and each one lowers it a little.
constexpr qint64 kSettleToleranceMs = RecordTimeline::kGapMs / 4;

} // namespace

void RecordTimeline::start(double rate, qint64 nowMs)
{
    *this = RecordTimeline();
    m_rate = std::isfinite(rate) && rate > 0 ? rate : 0.0;
    m_originMs = nowMs;
    m_lastPlacedArrivalMs = nowMs;
    m_usualLagAtMs = nowMs;
}

void RecordTimeline::pause(qint64 nowMs)
{
    if (m_pausedAtMs < 0)
        m_pausedAtMs = nowMs;
}

void RecordTimeline::resume(qint64 nowMs)
{
    if (m_pausedAtMs < 0)
        return;
    m_pausedMs += std::max<qint64>(0, nowMs - m_pausedAtMs);
    m_pausedAtMs = -1;
    // The clock counts from here on; what arrives next is in step with it.
    m_lastPlacedArrivalMs = nowMs;
    m_usualLagAtMs = nowMs;
}

double RecordTimeline::samplesIn(qint64 ms) const
{
    return double(ms) * m_rate / 1000.0;
}

double RecordTimeline::deficit(qint64 nowMs) const
{
    const qint64 clockAt = m_pausedAtMs >= 0 ? m_pausedAtMs : nowMs;
    return samplesIn(clockAt - m_originMs - m_pausedMs) - double(m_placed + m_heldSamples);
}

qint64 RecordTimeline::positionMs(qint64 sample) const
{
    return m_rate > 0 ? qint64(std::llround(double(sample) * 1000.0 / m_rate)) : 0;
}

qint64 RecordTimeline::clockTimeMs(qint64 positionMs) const
{
    return m_originMs + m_pausedMs + positionMs;
}

QList<RecordTimeline::Step> RecordTimeline::arrive(qint64 nowMs, qint64 samples)
{
    m_held.append({nowMs, std::max<qint64>(0, samples)});
    m_heldSamples += std::max<qint64>(0, samples);
    if (m_rate <= 0)
        return releaseHeld();
    const double deficitNow = deficit(nowMs);
    const double excess = deficitNow - m_usualLag;
    const double gap = samplesIn(kGapMs);
    if (!m_suspect) {
        if (excess <= gap) {
            followUsualLag(nowMs, deficitNow);
            return releaseHeld();
        }
        m_suspect = true;
        m_suspectLow = m_settleFrom = excess;
        m_settledSinceMs = nowMs;
        return {};
    }
    if (excess <= gap) {
        // The samples came late, but they came.
        m_suspect = false;
        m_usualLagAtMs = nowMs;
        return releaseHeld();
    }
    if (excess < m_settleFrom - samplesIn(kSettleToleranceMs)) {
        m_settleFrom = excess;
        m_settledSinceMs = nowMs;
    }
    m_suspectLow = std::min(m_suspectLow, excess);
    if (nowMs - m_settledSinceMs >= kSettleMs || nowMs - m_held.first().timeMs >= kMaxHoldMs)
        return placeGap(nowMs);
    return {};
}

QList<RecordTimeline::Step> RecordTimeline::settle(qint64 nowMs, qint64 minimumGapMs)
{
    QList<Step> steps = m_suspect ? placeGap(nowMs) : releaseHeld();
    if (m_rate <= 0)
        return steps;
    const double excess = deficit(nowMs) - m_usualLag;
    const auto fill = qint64(std::floor(excess));
    if (excess > samplesIn(std::max<qint64>(0, minimumGapMs)) && fill > 0) {
        steps.append(Step{m_placed, fill, 0});
        m_placed += fill;
    }
    m_usualLagAtMs = nowMs;
    return steps;
}

void RecordTimeline::followUsualLag(qint64 nowMs, double deficitNow)
{
    // Down at once (the device caught up), up only as fast as a slow device
    // clock falls behind: a lag that grows faster is samples missing.
    if (deficitNow <= m_usualLag) {
        m_usualLag = deficitNow;
    } else {
        const double rise = kClockTolerance * samplesIn(std::max<qint64>(0, nowMs - m_usualLagAtMs));
        m_usualLag = std::min(deficitNow, m_usualLag + rise);
    }
    m_usualLagAtMs = nowMs;
}

QList<RecordTimeline::Step> RecordTimeline::releaseHeld()
{
    if (m_held.isEmpty())
        return {};
    const Step step{0, 0, int(m_held.size())};
    m_placed += m_heldSamples;
    m_lastPlacedArrivalMs = m_held.last().timeMs;
    m_held.clear();
    m_heldSamples = 0;
    return {step};
}

QList<RecordTimeline::Step> RecordTimeline::placeGap(qint64 nowMs)
{
    m_suspect = false;
    m_usualLagAtMs = nowMs;
    if (m_held.isEmpty())
        return {};
    const auto fill = std::max<qint64>(0, qint64(std::floor(m_suspectLow)));
    const int from = inStepFrom();
    qint64 before = 0;
    for (int i = 0; i < from; ++i)
        before += m_held[i].samples;
    QList<Step> steps;
    if (from > 0)
        steps.append(Step{0, 0, from});
    steps.append(Step{m_placed + before, fill, int(m_held.size()) - from});
    m_placed += m_heldSamples + fill;
    m_lastPlacedArrivalMs = m_held.last().timeMs;
    m_held.clear();
    m_heldSamples = 0;
    return steps;
}

int RecordTimeline::inStepFrom() const
{
    // From the last packet back, as long as the samples from a packet on
    // fit into the time since the packet before it came: those may all
    // have been measured after it. A burst of late samples does not fit.
    const qint64 lastArrival = m_held.last().timeMs;
    double samples = 0;
    int from = int(m_held.size());
    for (int j = int(m_held.size()) - 1; j >= 0; --j) {
        samples += double(m_held[j].samples);
        const qint64 previous = j > 0 ? m_held[j - 1].timeMs : m_lastPlacedArrivalMs;
        if (samples * 1000.0 / m_rate > double(lastArrival - previous + kInStepSlackMs))
            break;
        from = j;
    }
    return from;
}
