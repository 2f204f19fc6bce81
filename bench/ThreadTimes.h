// Where the window's thread spent a wait, for the benchmarks that measure
// its longest.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

// The calling thread as the scheduler saw it: its time on a core and its
// time runnable but waiting for one, in ns (/proc/thread-self/schedstat).
struct ThreadTimes
{
    qint64 onCore = 0;
    qint64 waitingForCore = 0;

    static ThreadTimes now()
    {
        ThreadTimes times;
        if (std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
            long long onCore = 0, waiting = 0;
            if (std::fscanf(file, "%lld %lld", &onCore, &waiting) == 2)
                times = {onCore, waiting};
            std::fclose(file);
        }
        return times;
    }
};

// The longest wait of the window's thread between two turns of its event
// loop: turn() at every turn, from start() on.
struct LongestWait
{
    qint64 ms = 0;
    // When it ended, in seconds of the clock given to start().
    double at = 0;
    // How it was spent: the thread's own work and its time without a core.
    ThreadTimes spent;

    void start(const QElapsedTimer &clock)
    {
        m_clock = &clock;
        m_sinceTurn.start();
        m_atTurn = ThreadTimes::now();
    }
    void turn()
    {
        const qint64 wait = m_sinceTurn.restart();
        const ThreadTimes now = ThreadTimes::now();
        if (wait > ms) {
            ms = wait;
            at = m_clock->nsecsElapsed() / 1e9;
            spent = {now.onCore - m_atTurn.onCore, now.waitingForCore - m_atTurn.waitingForCore};
        }
        m_atTurn = now;
    }

private:
    const QElapsedTimer *m_clock = nullptr;
    QElapsedTimer m_sinceTurn;
    ThreadTimes m_atTurn;
};
