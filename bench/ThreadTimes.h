// Where the window's thread spent a wait, for the benchmarks that measure
// its longest.
#pragma once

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
