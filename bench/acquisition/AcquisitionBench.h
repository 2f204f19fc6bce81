// What the acquisition benchmarks feed the hub, how they time it, and what
// they let through to the console.
#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

// EEG-like content: DC offset, a 10 Hz rhythm, 50 Hz mains (noise is added by
// the caller), so the adaptive cancellers and the sections work on what they
// meet in practice. Channel c at t seconds.
inline float eegLikeSample(int channel, double t)
{
    return float(300.0 + 20.0 * channel + 40.0 * std::sin(2 * std::numbers::pi * 10.0 * t + channel)
                 + 30.0 * std::sin(2 * std::numbers::pi * 50.0 * t));
}

// CPU time of the whole process, in seconds.
inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU time of this thread in ms: on a busy machine the wall time of a hold
// of the thread also holds the time other processes had the core.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Milliseconds of the steady clock since start.
inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Only warnings and worse reach stderr: the hub's debug lines about each
// start would bury the table.
inline void showWarningsOnly()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

// The arguments of the day-long benchmarks, [hours] [folder]: the length of
// the record (24 h without, at least 0.01) and the folder their temporary
// folder goes in (the system's temporary folder without).
struct LongRecordArguments
{
    double hours = 24.0;
    QString parent;
};

inline LongRecordArguments longRecordArguments(int argc, char **argv)
{
    LongRecordArguments arguments;
    if (argc > 1)
        arguments.hours = std::max(0.01, std::atof(argv[1]));
    arguments.parent = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    return arguments;
}
