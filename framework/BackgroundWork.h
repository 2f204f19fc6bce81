#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QThread;

// One piece of work on a thread of its own, its result handed back to the
// thread of a context object through that object's event queue.
//
// The work gets a Control: it asks stopped() between steps and ends early
// when told, and post() sends a call (a progress report) to the context's
// thread. A stop (stop(), a new start(), the destructor) sets the flag and
// waits for the thread; nothing posted and no result reaches the context
// after it, not even what was already queued. The context must outlive the
// work: the usual owner is the context itself, holding this as a member, so
// that its destructor waits for the thread before the context is gone.
//
// Made, started, stopped and destroyed on the context's thread.
class BackgroundWork
{
public:
    class Control
    {
    public:
        bool stopped() const { return m_flag->load(std::memory_order_relaxed); }
        // Calls fn on the context's thread, unless a stop comes first.
        void post(std::function<void()> fn) const;

    private:
        friend class BackgroundWork;
        Control(QObject *context, std::shared_ptr<std::atomic<bool>> flag)
            : m_context(context), m_flag(std::move(flag))
        {
        }
        QObject *m_context;
        std::shared_ptr<std::atomic<bool>> m_flag;
    };

    BackgroundWork() = default;
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Stops a run still going, then runs work(control) on a new thread named
    // name; its return value reaches done on the context's thread (done() for
    // work that returns nothing). A result dropped by a stop is destroyed.
    template <typename Work, typename Done>
    void start(QObject *context, const QString &name, Work work, Done done);

    // Asks the work to end and waits for it.
    void stop();
    // Asks the work to end and returns at once; nothing it posts or returns
    // arrives after this. The destructor still waits for it.
    void requestStop();
    // Waits for the work to end by itself; its result still comes.
    void wait();
    bool isRunning() const;

private:
    void launch(const QString &name, std::function<void()> body);

    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_flag;
};

template <typename Work, typename Done>
void BackgroundWork::start(QObject *context, const QString &name, Work work, Done done)
{
    stop();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m_flag = flag;
    launch(name, [context, flag, work = std::move(work), done = std::move(done)]() mutable {
        const Control control(context, flag);
        using Result = decltype(work(control));
        if constexpr (std::is_void_v<Result>) {
            work(control);
            control.post([done = std::move(done)]() mutable { done(); });
        } else {
            // Shared, so that the queued call can be copied and a result a
            // stop drops is still destroyed.
            auto result = std::make_shared<std::optional<Result>>(work(control));
            control.post([done = std::move(done), result]() mutable { done(std::move(**result)); });
        }
    });
}
