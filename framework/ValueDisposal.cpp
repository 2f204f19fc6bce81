/*
 * Destroys queued objects one by one, in order of arrival, on a single worker thread. add() queues
 * an object under the mutex and wakes run(), which takes it out and destroys it with the mutex
 * released. settle() waits on a second condition until the queue is empty and no destruction is
 * under way. The one instance is a function static, so its destructor drains the queue and joins
 * the thread at exit.
 */
#include "ValueDisposal.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <pthread.h>
#endif

namespace {

class Disposer
{
public:
    // At the program's end what is still queued goes first.
    ~Disposer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_queued.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(std::unique_ptr<ValueDisposal::Held> held)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held.push_back(std::move(held));
            // Started on first use and under the lock, so two first callers cannot start two
            // threads.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_queued.notify_one();
    }

    void settle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_held.empty() && !m_destroying; });
    }

private:
    void run()
    {
#ifdef Q_OS_UNIX
        pthread_setname_np(pthread_self(), "Disposal");
#endif
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_queued.wait(lock, [this] { return !m_held.empty() || m_ending; });
            // The wait ends with an empty queue only when m_ending is set, so queued values are
            // still destroyed before the thread leaves.
            if (m_held.empty())
                return;
            auto held = std::move(m_held.front());
            m_held.pop_front();
            // The queue may already be empty while the last value is being destroyed; without this
            // flag settle() would return too early.
            m_destroying = true;
            // Unlocked so that a slow destructor does not hold up callers of add(), and may itself
            // hand over another value.
            lock.unlock();
            held.reset();
            lock.lock();
            m_destroying = false;
            if (m_held.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<ValueDisposal::Held>> m_held;
    bool m_destroying = false;
    bool m_ending = false;
    std::thread m_thread;
};

Disposer &disposer()
{
    static Disposer instance;
    return instance;
}

} // namespace

void ValueDisposal::hand(std::unique_ptr<Held> held)
{
    disposer().add(std::move(held));
}

void ValueDisposal::settle()
{
    disposer().settle();
}
