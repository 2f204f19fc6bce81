/*
 * Averages recent inputs in a fixed ring. Until it is full, the divisor is the number of inputs
 * seen so far.
 */
#include "SavitzkyGolayFilter.h"

SavitzkyGolayFilter::SavitzkyGolayFilter(int window, QObject *parent)
    : AbstractFilter(FiniteResponse, QStringLiteral("SavitzkyGolay"), parent), m_window(window)
{
    if (m_window > 1)
        m_history.fill(0.0f, m_window);
}

void SavitzkyGolayFilter::Reset()
{
    // The old values can stay in the ring, because m_count limits what is read.
    m_start = 0;
    m_count = 0;
}

float SavitzkyGolayFilter::InternalProcess(float x)
{
    if (m_absolute && !(x >= 0.0f))
        x = -x;
    if (m_window <= 1)
        return x;
    float *ring = m_history.data();
    const qsizetype size = m_history.size();
    if (m_count < size) {
        ring[(m_start + m_count) % size] = x;
        ++m_count;
    } else {
        // The ring is full, so the newest input replaces the oldest and the start moves on.
        ring[m_start] = x;
        m_start = (m_start + 1) % size;
    }
    // Summed oldest first, like the plain list it stands for.
    float sum = 0.0f;
    qsizetype i = m_start;
    for (qsizetype k = 0; k < m_count; ++k) {
        sum += ring[i];
        if (++i == size)
            i = 0;
    }
    return sum / float(m_count);
}
