/*
 * Keeps a sliding window of clamped values and derives an on/off state from it. addValue() makes
 * room, clamps, appends and, once the window is full, asks triggerResult() whether the values
 * agree on a side of the threshold. The threshold, limit and size setters do not re-evaluate
 * anything; their effect shows at the next addValue().
 */
#include "EventTriggerHelper.h"

EventTriggerHelper::EventTriggerHelper(double threshold, int accumulatorSize, double valueMin,
                                       double valueMax, QObject *parent)
    : QObject(parent)
    , m_accumulatorSize(qMax(1, accumulatorSize))
    , m_threshold(threshold)
    , m_valueMin(valueMin)
    , m_valueMax(valueMax)
{
}

bool EventTriggerHelper::addValue(double value)
{
    while (m_values.size() >= m_accumulatorSize)
        m_values.removeFirst();
    // Raise first, then lower: with valueMin above valueMax every value ends at valueMax.
    if (value < m_valueMin)
        value = m_valueMin;
    if (value > m_valueMax)
        value = m_valueMax;
    m_values.append(value);
    // With threshold 50 and size 3, the values 60 and 70 leave the state alone and 55 switches it
    // on; then 40 and 40 make mixed windows, and a third 40 switches it off.
    if (m_values.size() != m_accumulatorSize)
        return m_isTriggered;

    const int result = triggerResult();
    if (result == 1 && !m_isTriggered) {
        // Set before the signals go out, so that a directly connected slot asking isTriggered()
        // gets the new state.
        m_isTriggered = true;
        emit triggerChanged(true);
        emit triggered();
    } else if (result == -1 && m_isTriggered) {
        m_isTriggered = false;
        emit triggerChanged(false);
        emit untriggered();
    }
    return m_isTriggered;
}

void EventTriggerHelper::clear()
{
    m_values.clear();
    m_isTriggered = false;
    emit triggerChanged(false);
    emit untriggered();
}

void EventTriggerHelper::setIsTriggered(bool activated)
{
    // The window stays as it is: when it is full of high values and the state is forced off, one
    // more high value switches it on again.
    m_isTriggered = activated;
    emit triggerChanged(activated);
    if (activated)
        emit triggered();
    else
        emit untriggered();
}

void EventTriggerHelper::setThreshold(double threshold)
{
    m_threshold = threshold;
}

void EventTriggerHelper::setValueMin(double valueMin)
{
    m_valueMin = valueMin;
}

void EventTriggerHelper::setValueMax(double valueMax)
{
    m_valueMax = valueMax;
}

void EventTriggerHelper::setAccumulatorSize(int size)
{
    m_accumulatorSize = qMax(1, size);
}

int EventTriggerHelper::triggerResult() const
{
    // Both flags would survive an empty window and give 1; addValue() avoids that by asking only
    // when the window is full, which means at least one value.
    bool allAbove = true;
    bool allBelow = true;
    for (double value : m_values) {
        // Written as two comparisons so that a NaN fails both.
        if (!(value >= m_threshold))
            allAbove = false;
        if (!(value < m_threshold))
            allBelow = false;
    }
    if (allAbove)
        return 1;
    if (allBelow)
        return -1;
    return 0;
}
