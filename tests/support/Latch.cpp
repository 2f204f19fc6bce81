/*
 * One mutex guards the count of held threads and three flags that, once true, stay true. Holders,
 * the test and the destructor wait on the same condition variable for different things, so each
 * change wakes them all.
 */
#include "Latch.h"

namespace kavtest {

Latch::~Latch()
{
    std::unique_lock lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
    // A holder leaves under the mutex, so once none is counted none touches
    // this object again.
    m_changed.wait(lock, [this] { return m_held == 0; });
}

bool Latch::hold(Duration timeout)
{
    std::unique_lock lock(m_mutex);
    if (m_open)
        return true;
    ++m_held;
    m_reached = true;
    m_changed.notify_all();
    // The wait lets go of the mutex, so that others can look or open meanwhile; false means the
    // time ran out with the latch still shut.
    const bool opened = m_changed.wait_for(lock, timeout, [this] { return m_open; });
    m_gaveUp = m_gaveUp || !opened;
    --m_held;
    // The destructor may be waiting for the count to come to zero.
    m_changed.notify_all();
    return opened;
}

bool Latch::reached(Duration timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_reached; });
}

bool Latch::holding() const
{
    const std::lock_guard lock(m_mutex);
    return m_held > 0;
}

bool Latch::gaveUp() const
{
    const std::lock_guard lock(m_mutex);
    return m_gaveUp;
}

void Latch::open()
{
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

} // namespace kavtest
