// What a recording asks of the window's thread around a stall: the signal
// generator at its top rate (2000 Hz, its six default channels) recorded
// into the filtered EDF+, the unfiltered BDF+ and the text file. Reports the
// record's start, hours of signal at the generator's 50 ms ticks, the 10 s a
// generator catches up with after the window's thread was held up, the
// stretch not recorded that a long stall leaves (a laptop asleep while it
// records), written a slice at a time while the generator goes on, and the
// stop; for each the longest the window's thread was busy at once (a tick
// and the events it set off), and how long until the record was whole again.
// Time is a clock of the benchmark's own, so hours of signal take far less.
// Run by hand:  build/bench/acquisition/bench_record_stall [hours] [folder] [stall hours]
// (hours of signal before the stall, 1 without; a stall of 8 h without; the
// files go to a temporary folder inside `folder`, /tmp by default, and are
// removed at the end).
#include "AcquisitionBench.h"
#include "GeneratorVirtualDevice.h"
#include "NClock.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 2000;
constexpr qint64 kTickMs = 50;
constexpr qint64 kStart = 1'700'000'000'000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    showWarningsOnly();
    LongRecordArguments arguments = longRecordArguments(argc, argv);
    if (argc <= 1)
        arguments.hours = 1.0;
    const double stallHours = argc > 3 ? std::max(0.01, std::atof(argv[3])) : 8.0;
    QTemporaryDir dir(arguments.parent + QStringLiteral("/bench_record_stall-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder in %s\n", qPrintable(arguments.parent));
        return 1;
    }
    qint64 now = kStart;
    NClock::setSource([&now] { return now; }, [&now] { return now; });

    VirtualDevicesSettings settings;
    settings.setIsEnabled(true);
    settings.setSignalType(GeneratorVirtualDevice::ECG);
    settings.setGeneratorSamplingRate(kRate);
    VorbexCore hub;
    hub.setVirtualDeviceSettings(&settings);
    hub.startDeviceSearch();
    GeneratorVirtualDevice *generator = nullptr;
    for (const DeviceInfo &info : hub.getFoundDevices()) {
        if (info.name == GeneratorVirtualDevice::deviceName && hub.startDevice(info))
            generator = qobject_cast<GeneratorVirtualDevice *>(hub.currentDevice());
    }
    if (!generator) {
        std::fprintf(stderr, "the generator did not start\n");
        return 1;
    }
    // Only the benchmark's ticks count.
    generator->stop();
    generator->onDataTimer();
    hub.enableRecordRawEDF(true);
    hub.enableRecordTDF(true);
    auto started = Clock::now();
    const QString edf = hub.startRecord(dir.filePath(QStringLiteral("stall")), true);
    const double startMs = msSince(started);
    if (edf.isEmpty()) {
        std::fprintf(stderr, "the record did not start\n");
        return 1;
    }
    const qint64 recordStart = now;
    std::printf("generator: %lld ch @ %d Hz, EDF+ + BDF+ + text file; %.2f h of signal, then a stall of %.2f h\n",
                qlonglong(generator->channelCount()), kRate, arguments.hours, stallHours);
    std::printf("%-34s %10.2f ms\n", "start of the record", startMs);

    // One tick of the generator's timer and the events it sets off.
    double longest = 0;
    double longestCpu = 0;
    const auto turn = [&] {
        now += kTickMs;
        const auto at = Clock::now();
        const double cpu = threadCpuMs();
        generator->onDataTimer();
        QCoreApplication::processEvents();
        longest = std::max(longest, msSince(at));
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
    };
    const auto whole = [&] { return hub.currentRecordDuration() >= float(now - recordStart) / 1000.0f - 2.0f; };

    started = Clock::now();
    for (qint64 t = 0; t < qint64(arguments.hours * 3600.0 * 1000.0); t += kTickMs)
        turn();
    std::printf("%-34s %10.1f s, the longest turn %.2f ms (CPU %.2f ms)\n",
                qPrintable(QStringLiteral("%1 h of signal").arg(arguments.hours, 0, 'f', 2)),
                msSince(started) / 1000.0, longest, longestCpu);

    // Held up 10 s: the generator owes it all at once.
    now += 10000 - kTickMs;
    longest = longestCpu = 0;
    started = Clock::now();
    int turns = 0;
    do {
        turn();
        ++turns;
    } while (!whole() || turns < 40);
    std::printf("%-34s %10.1f ms to catch up, the longest turn %.2f ms (CPU %.2f ms)\n", "held up 10 s",
                msSince(started), longest, longestCpu);

    // Asleep: nothing for hours, then the generator in step again.
    now += qint64(stallHours * 3600.0 * 1000.0);
    longest = longestCpu = 0;
    turns = 0;
    started = Clock::now();
    do {
        turn();
        if (++turns > 100000000) {
            std::fprintf(stderr, "the stretch was never written\n");
            return 1;
        }
    } while (!whole() || turns < 40);
    std::printf("%-34s %10.1f s until the record is whole (%d ticks), the longest turn %.2f ms (CPU %.2f ms)\n",
                qPrintable(QStringLiteral("stall of %1 h").arg(stallHours, 0, 'f', 2)), msSince(started) / 1000.0,
                turns, longest, longestCpu);

    started = Clock::now();
    const QStringList files = hub.stopRecord();
    std::printf("%-34s %10.2f ms\n", "stop of the record", msSince(started));
    for (const QString &file : files)
        std::printf("%-16s %10.1f MB\n", qPrintable(QFileInfo(file).fileName()), QFileInfo(file).size() / 1e6);
    return 0;
}
