/*
 * Hands out wall and monotonic time, taking each from its installed replacement function or, where
 * that is empty, from the system. Both functions sit in one process-wide object without a lock,
 * and the readers look there on each call, so a swap takes effect at the next reading.
 */
#include "NClock.h"

#include <chrono>

#ifdef Q_OS_LINUX
#include <ctime>
#endif

namespace {

struct Sources
{
    std::function<qint64()> wall;
    std::function<qint64()> monotonic;
};

Sources &sources()
{
    // Built on first use, with both functions empty.
    static Sources replaced;
    return replaced;
}

qint64 systemMonotonicMs()
{
#ifdef Q_OS_LINUX
    // CLOCK_MONOTONIC (and so steady_clock) stands still while the machine
    // sleeps; the time asleep is real time a record spans.
    timespec now{};
    // Whole milliseconds, the rest cut off: 2 s and 345,678,901 ns give 2345.
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

qint64 NClock::currentMSecsSinceEpoch()
{
    const std::function<qint64()> &replacement = sources().wall;
    return replacement ? replacement() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime NClock::currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

qint64 NClock::monotonicMs()
{
    const std::function<qint64()> &replacement = sources().monotonic;
    return replacement ? replacement() : systemMonotonicMs();
}

void NClock::setSource(std::function<qint64()> msSinceEpoch, std::function<qint64()> monotonicMs)
{
    sources() = Sources{std::move(msSinceEpoch), std::move(monotonicMs)};
}

bool NClock::isReplaced()
{
    return bool(sources().wall) || bool(sources().monotonic);
}
