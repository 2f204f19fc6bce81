#include "BackgroundWork.h"

#include <QThread>

#include <utility>

void BackgroundWork::Control::post(std::function<void()> fn) const
{
    if (stopped())
        return;
    // The flag is read again on arrival: a stop between the post and its
    // turn in the queue still drops it.
    QMetaObject::invokeMethod(
        m_context,
        [flag = m_flag, fn = std::move(fn)] {
            if (!flag->load(std::memory_order_relaxed))
                fn();
        },
        Qt::QueuedConnection);
}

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
    if (m_flag)
        m_flag->store(true, std::memory_order_relaxed);
}

void BackgroundWork::wait()
{
    join();
    if (m_run && m_flag->load(std::memory_order_relaxed))
        m_run->discard();
    m_run.reset();
}

void BackgroundWork::finish()
{
    join();
    // Held here: done may start this anew.
    const std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    if (run && !m_flag->load(std::memory_order_relaxed))
        run->deliver();
}

bool BackgroundWork::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}
