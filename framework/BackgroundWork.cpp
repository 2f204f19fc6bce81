#include "BackgroundWork.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

void BackgroundWork::Control::post(std::function<void()> fn) const
{
    const std::lock_guard lock(m_flag->posting);
    if (stopped())
        return;
    // The flag is read again on arrival: a stop between the post and its
    // turn in the queue still drops it.
    QMetaObject::invokeMethod(
        m_context,
        [flag = m_flag, fn = std::move(fn)] {
            if (!flag->stopped.load(std::memory_order_relaxed))
                fn();
        },
        Qt::QueuedConnection);
}

// The threads of abandoned work, each with its run, until the thread has
// ended: then, on the main thread, the thread object and the run go (the
// run's result too, whatever the work still returned). The program's end
// waits for those still running.
struct BackgroundWork::Abandoned
{
    struct Entry
    {
        std::uint64_t serial;
        QThread *thread;
        std::shared_ptr<Run> run;
    };

    static Abandoned &instance()
    {
        static Abandoned abandoned;
        return abandoned;
    }

    // Main thread.
    void take(QThread *thread, std::shared_ptr<Run> run)
    {
        if (!m_routineAdded) {
            m_routineAdded = true;
            qAddPostRoutine([] {
                // Once per application object.
                instance().m_routineAdded = false;
                instance().endAll();
            });
        }
        const std::uint64_t serial = ++m_serial;
        m_entries.push_back({serial, thread, std::move(run)});
        // Queued to the application object: the thread emits this as it ends.
        QObject::connect(thread, &QThread::finished, QCoreApplication::instance(),
                         [serial] { instance().end(serial); }, Qt::QueuedConnection);
        // A thread that ended before the connection was made (its last post
        // held the stop until it had returned) emits nothing more: its run
        // goes now. When it emitted after all, that call finds nothing.
        if (thread->isFinished())
            end(serial);
    }

    void endAll()
    {
        std::vector<Entry> entries = std::exchange(m_entries, {});
        for (Entry &entry : entries)
            finish(entry);
    }

private:
    void end(std::uint64_t serial)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->serial == serial) {
                Entry entry = std::move(*it);
                m_entries.erase(it);
                finish(entry);
                return;
            }
        }
    }

    static void finish(Entry &entry)
    {
        entry.thread->wait();
        delete entry.thread;
        entry.run->discard();
        entry.run.reset();
    }

    std::vector<Entry> m_entries;
    std::uint64_t m_serial = 0;
    bool m_routineAdded = false;
};

BackgroundWork::~BackgroundWork()
{
    stop();
}

void BackgroundWork::launch(const QString &name, std::function<void()> body)
{
    m_thread = QThread::create(std::move(body));
    m_thread->setObjectName(name);
    m_thread->start();
}

void BackgroundWork::join()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void BackgroundWork::stop()
{
    requestStop();
    join();
    // The queued hand-over may still hold the run: its result goes now.
    if (m_run)
        m_run->discard();
    m_run.reset();
}

void BackgroundWork::requestStop()
{
    if (!m_flag)
        return;
    const std::lock_guard lock(m_flag->posting);
    m_flag->stopped.store(true, std::memory_order_relaxed);
}

void BackgroundWork::abandon()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!m_thread || m_thread->isFinished() || !application || QThread::currentThread() != application->thread()) {
        stop();
        return;
    }
    requestStop();
    Abandoned::instance().take(std::exchange(m_thread, nullptr), std::exchange(m_run, nullptr));
}

void BackgroundWork::settleAbandoned()
{
    Abandoned::instance().endAll();
}

void BackgroundWork::wait()
{
    join();
    if (m_run && m_flag->stopped.load(std::memory_order_relaxed))
        m_run->discard();
    m_run.reset();
}

void BackgroundWork::finish()
{
    join();
    // Held here: done may start this anew.
    const std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    if (run && !m_flag->stopped.load(std::memory_order_relaxed))
        run->deliver();
}

bool BackgroundWork::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void BackgroundWork::lowerThisThread(int steps)
{
#ifdef __linux__
    // On Linux the "process" of these calls is the calling thread alone.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(nice + steps, 19));
#else
    Q_UNUSED(steps);
#endif
}
