#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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
// The return value of the work is the one way back: whatever the work makes
// for the context travels in it, never through members the worker writes.
// The work and done, with everything they capture, and the result are
// destroyed on the context's thread, never on the worker's: a result done
// does not take, or a stop drops, may own a reader or a file that must be let
// go there.
//
// abandon() is the stop that does not wait: the work, told to end, ends on
// its own and leaves nothing behind (its own files and state are its to let
// go), while the context may go at once. What it then returns is destroyed
// on the application's main thread, the thread of every context that
// abandons; the program's end (QCoreApplication's teardown) waits for every
// such work first.
//
// Made, started, stopped and destroyed on the context's thread.
class BackgroundWork
{
    struct Flag
    {
        std::atomic<bool> stopped{false};
        // Held while a post reaches the context, and by a stop: a context
        // left after abandon() is never reached again.
        std::mutex posting;
    };

public:
    class Control
    {
    public:
        bool stopped() const { return m_flag->stopped.load(std::memory_order_relaxed); }
        // Calls fn on the context's thread, unless a stop comes first.
        void post(std::function<void()> fn) const;

    private:
        friend class BackgroundWork;
        Control(QObject *context, std::shared_ptr<Flag> flag) : m_context(context), m_flag(std::move(flag)) {}
        QObject *m_context;
        std::shared_ptr<Flag> m_flag;
    };

    BackgroundWork() = default;
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Stops a run still going, then runs work(control) on a new thread named
    // name; its return value reaches done on the context's thread (done() for
    // work that returns nothing).
    template <typename Work, typename Done>
    void start(QObject *context, const QString &name, Work work, Done done);

    // Asks the work to end and waits for it; a result not handed to done yet
    // is destroyed before this returns.
    void stop();
    // Asks the work to end and returns at once; nothing it posts or returns
    // arrives after this. Its result is destroyed by the next stop, wait or
    // start, or the destructor, which still waits for the work.
    void requestStop();
    // Asks the work to end and lets it go: nothing waits for it, here or in
    // the destructor, and nothing it posts or returns reaches the context,
    // which may go right after. Work that is to be let go this way checks
    // stopped() often and tidies up after itself; its result, if it still
    // returns one, is destroyed on the main thread once it has ended. Off
    // the main thread, or with no application object, this is stop().
    void abandon();
    // Waits for every work let go by abandon() to end, and destroys what it
    // left, as the program's end does. Main thread.
    static void settleAbandoned();
    // Lowers the calling thread's share of the cores by `steps` of
    // niceness (up to the lowest), for as long as it lives; threads it
    // starts afterwards inherit it. For a worker that is to leave the
    // window's thread, and what runs on it, first in line on a busy
    // machine. Linux keeps a niceness per thread; elsewhere nothing.
    static void lowerThisThread(int steps);
    // Waits for the work to end by itself; its result still comes through the
    // event queue.
    void wait();
    // Waits for the work to end by itself and hands its result to done now,
    // on this thread, for a caller that cannot wait for the event queue; the
    // queued hand-over then finds nothing left to do. Calls that it posted
    // before its end still come from the queue.
    void finish();
    bool isRunning() const;

private:
    // What one start() runs and hands back, kept by this object and by the
    // queued hand-over, so that the last of them to let go, on the context's
    // thread, destroys it.
    struct Run
    {
        virtual ~Run() = default;
        // Once, on the context's thread, when the work has returned.
        void deliver()
        {
            if (!std::exchange(m_pending, false))
                return;
            handOver();
        }
        void discard()
        {
            m_pending = false;
            dropResult();
        }
        bool m_pending = true;

    protected:
        virtual void handOver() = 0;
        virtual void dropResult() = 0;
    };
    template <typename Work, typename Done>
    struct TypedRun;
    struct Abandoned;

    void launch(const QString &name, std::function<void()> body);
    // Joins the thread; the run stays.
    void join();

    QThread *m_thread = nullptr;
    std::shared_ptr<Flag> m_flag;
    std::shared_ptr<Run> m_run;
};

template <typename Work, typename Done>
struct BackgroundWork::TypedRun final : Run
{
    using Result = std::invoke_result_t<Work &, const Control &>;

    TypedRun(Work w, Done d) : work(std::move(w)), done(std::move(d)) {}

    // On the worker's thread.
    void perform(const Control &control)
    {
        if constexpr (std::is_void_v<Result>) {
            work(control);
            result = true;
        } else {
            result.emplace(work(control));
        }
    }

    void handOver() override
    {
        if constexpr (std::is_void_v<Result>) {
            if (std::exchange(result, false))
                done();
        } else if (result) {
            Result value = std::move(*result);
            result.reset();
            done(std::move(value));
        }
    }

    void dropResult() override
    {
        if constexpr (std::is_void_v<Result>)
            result = false;
        else
            result.reset();
    }

    Work work;
    Done done;
    // Written by the worker before it ends, read here once it has; for work
    // that returns nothing, whether it returned.
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
};

template <typename Work, typename Done>
void BackgroundWork::start(QObject *context, const QString &name, Work work, Done done)
{
    stop();
    auto flag = std::make_shared<Flag>();
    auto run = std::make_shared<TypedRun<Work, Done>>(std::move(work), std::move(done));
    m_flag = flag;
    m_run = run;
    // The worker shares the run but is never its last holder: this object
    // keeps it until the thread is joined.
    launch(name, [context, flag, run] {
        const Control control(context, flag);
        run->perform(control);
        control.post([run] { run->deliver(); });
    });
}
