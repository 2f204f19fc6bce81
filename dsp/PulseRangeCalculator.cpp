#include "PulseRangeCalculator.h"

#include "NClock.h"

#include "StatisticsHelper.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr float kMsPerMinute = 60000.0f;
constexpr int kBloodPressureLowOffset = 1;
constexpr int kBloodPressureHighOffset = 50;

} // namespace

PulseRangeCalculator::PulseRangeCalculator(QObject *parent) : QObject(parent)
{
}

PulseRangeCalculator::~PulseRangeCalculator()
{
    if (m_timer)
        m_timer->stop();
}

void PulseRangeCalculator::addValue(float rrMs)
{
    m_values.append(rrMs);
}

void PulseRangeCalculator::start(int seconds)
{
    if (seconds <= 0) {
        // A zero interval would make the timer fire on every pass of the
        // event loop.
        if (m_timer)
            m_timer->stop();
        return;
    }
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &PulseRangeCalculator::finishPeriod);
    }
    const qint64 ms = std::min<qint64>(qint64(seconds) * 1000, std::numeric_limits<int>::max());
    m_timer->start(int(ms));
}

PulseRangeSample PulseRangeCalculator::currentRange() const
{
    // Intervals of 0 ms or less cannot come from two beats; they do not spoil
    // the range of the others.
    QList<float> intervals;
    intervals.reserve(m_values.size());
    for (float v : m_values) {
        if (v > 0.0f)
            intervals.append(v);
    }
    PulseRangeSample range;
    if (intervals.isEmpty())
        return range;
    float lo = 0.0f;
    float hi = 0.0f;
    minmax(intervals, lo, hi);
    float highest = kMsPerMinute / lo;
    float lowest = kMsPerMinute / hi;
    if (bloodPressureMode) {
        highest += kBloodPressureHighOffset;
        lowest += kBloodPressureLowOffset;
    }
    // An absurdly short interval (a glitch of the detector, a hand-made
    // value) gives a rate beyond int, which stops at the largest int.
    range.max = truncateToInt(double(highest));
    range.min = truncateToInt(double(lowest));
    return range;
}

void PulseRangeCalculator::clear()
{
    m_values.clear();
    m_history.clear();
}

void PulseRangeCalculator::finishPeriod()
{
    PulseRangeSample range = currentRange();
    range.time = NClock::currentDateTime();
    m_values.clear();
    m_history.append(range);
    emit pulseRangeCalculated(range.min, range.max);
}
