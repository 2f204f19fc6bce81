// A long EDF+ file played by the EDF player: by default a day of 8 channels
// at 1 kHz (1.4 GB of file, 2.8 GB as floats). The file is written first.
//
// What the player asks of the window's thread: the longest it holds it at
// once (a call of the player, or one event the thread handles) while the
// file is chosen (from setPath() until its channels are known), while it
// starts (from start() until its first samples, ticks 40 ms apart as its
// timer makes them) and while it plays the whole file on a stepped clock, as
// fast as the file is read. Each from a cold page cache (the file's pages
// dropped first, as after a restart) and from a warm one. Beside them what
// the file layer's opening of the file costs, with and without the scan of
// every data record's annotations that a reader's opening makes.
//
// Then the playing: every sample delivered, the time, and the resident
// memory along the file and its peak. The player must stay far below the
// size of the samples: under 100 MB for the day.
// Run by hand:  build/bench/acquisition/bench_edf_playback [hours] [folder]
// (the file goes to a temporary folder inside `folder`, /tmp by default, and
// is removed at the end).
#include "AcquisitionBench.h"
#include "EDFVirtualDevice.h"
#include "EDFWriter.h"
#include "EdfFileLayer.h"
#include "NClock.h"
#include "PageCache.h"
#include "ProcStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using Block = QList<QList<float>>;
using Clock = std::chrono::steady_clock;

constexpr int kChannels = 8;
constexpr int kRate = 1000;
constexpr int kTickMs = 40;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The longest of some holds of the thread, on the wall clock and in CPU time.
struct Longest
{
    double wallMs = 0;
    double cpuMs = 0;

    template <typename Call>
    auto time(Call call)
    {
        const auto at = Clock::now();
        const double cpu = threadCpuMs();
        auto result = call();
        wallMs = std::max(wallMs, msSince(at));
        cpuMs = std::max(cpuMs, threadCpuMs() - cpu);
        return result;
    }
    void add(const Longest &other)
    {
        wallMs = std::max(wallMs, other.wallMs);
        cpuMs = std::max(cpuMs, other.cpuMs);
    }
};

// One second of every channel, the same second over and over: the writer's
// input stays small, the file does not.
Block makeSecond()
{
    Block second(kChannels);
    for (int c = 0; c < kChannels; ++c) {
        second[c].resize(kRate);
        for (int k = 0; k < kRate; ++k)
            second[c][k] = eegLikeSample(c, double(k) / kRate);
    }
    return second;
}

// Resets VmHWM to the current resident size (Linux 4.0 and later), so the
// peak reported belongs to the playing alone.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Times every event the main thread handles, as the window's thread would:
// the longest of them is the longest the thread was held by one (events a
// handler sends on inside it count with it).
class TimedApplication final : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QCoreApplication::notify(receiver, event);
        ++m_depth;
        const bool handled = longest.time([&] { return QCoreApplication::notify(receiver, event); });
        --m_depth;
        return handled;
    }

    Longest longest;

private:
    int m_depth = 0;
};

// Handles the events that come within ms.
void turnEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest hold of the window's thread in one stretch of the benchmark:
// the player's calls timed here, the events by the application.
struct Holds
{
    explicit Holds(TimedApplication &application) : app(application) { app.longest = {}; }

    template <typename Call>
    void call(Call call)
    {
        calls.time([&] {
            call();
            return 0;
        });
    }
    Longest longest() const
    {
        Longest all = calls;
        all.add(app.longest);
        return all;
    }

    TimedApplication &app;
    Longest calls;
};

// The file layer's opening of the file, in seconds, with its annotation mode.
double layerOpenSeconds(const QString &path, int annotationMode)
{
    auto info = std::make_unique<edf_file_info_struct>();
    const auto start = Clock::now();
    if (edf_open_for_reading(QFile::encodeName(path).constData(), info.get(), annotationMode) != 0)
        return -1;
    const double seconds = secondsSince(start);
    edf_close_handle(info->handle);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    TimedApplication app(argc, argv);
    showWarningsOnly();
    const auto [hours, parent] = longRecordArguments(argc, argv);
    QTemporaryDir dir(parent + QStringLiteral("/bench_edf_playback-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder in %s\n", qPrintable(parent));
        return 1;
    }
    const qint64 seconds = std::max<qint64>(1, std::llround(hours * 3600.0));
    const qint64 length = seconds * kRate;
    const QString path = dir.filePath(QStringLiteral("day.edf"));

    {
        QStringList labels;
        for (int c = 0; c < kChannels; ++c)
            labels << QStringLiteral("EEG%1").arg(c + 1);
        const Block second = makeSecond();
        const auto start = Clock::now();
        EDFWriter writer(path, labels, kRate, {}, {});
        for (qint64 s = 0; s < seconds; ++s) {
            if (!writer.writeData(second)) {
                std::fprintf(stderr, "writing the file failed after %lld s\n", s);
                return 1;
            }
        }
        if (!writer.close(false)) {
            std::fprintf(stderr, "closing the file failed\n");
            return 1;
        }
        std::printf("file: %.2f h of %d ch @ %d Hz, %.1f MB (%.1f MB as floats), written in %.1f s\n", hours,
                    kChannels, kRate, QFileInfo(path).size() / 1e6, double(length) * kChannels * 4 / 1e6,
                    secondsSince(start));
    }

    std::printf("the file layer's opening: %-22s %-22s\n", "cold cache", "warm cache");
    for (const auto &[name, mode] : {std::pair{"every record's annotations", EDF_ANNOTATIONS_ALL},
                                     std::pair{"the first record's only", EDF_ANNOTATIONS_NONE}}) {
        dropFromMemory(path);
        const double cold = layerOpenSeconds(path, mode);
        const double warm = layerOpenSeconds(path, mode);
        std::printf("  %-34s %8.3f s %20.3f s\n", name, cold, warm);
    }

    qint64 now = 1'700'000'000'000;
    NClock::setSource([&now] { return now; }, [&now] { return now; });
    qint64 delivered = 0;
    // Per channel, in the order played: the same whatever the blocks.
    QList<double> sums(kChannels);
    const auto count = [&](const Block &block) {
        delivered += block.first().size();
        for (int c = 0; c < block.size() && c < kChannels; ++c)
            for (const float sample : block[c])
                sums[c] += double(sample);
    };
    const auto hold = [](const Longest &longest) {
        return QString::asprintf("%7.1f / %5.1f ms", longest.wallMs, longest.cpuMs);
    };

    std::printf("%-44s %-22s %-22s\n", "the window's thread, longest hold", "cold cache", "warm cache");
    std::printf("%-44s %-22s %-22s\n", "", "(wall / CPU)", "(wall / CPU)");
    // Choosing the file: setPath() until the player knows its channels.
    Longest listing[2];
    double listed[2] = {0, 0};
    for (int warm = 0; warm < 2; ++warm) {
        if (!warm)
            dropFromMemory(path);
        EDFVirtualDevice player;
        Holds holds(app);
        const auto start = Clock::now();
        holds.call([&] { player.setPath(path); });
        while (player.channelCount() == 0 && secondsSince(start) < 60)
            turnEventLoop(1);
        listed[warm] = secondsSince(start);
        listing[warm] = holds.longest();
        if (player.lengthSamples() != length || player.channelCount() != kChannels) {
            std::fprintf(stderr, "the player found %lld samples of %d channels\n", player.lengthSamples(),
                         player.channelCount());
            return 1;
        }
    }
    std::printf("  %-42s %-22s %-22s (channels known after %.3f s, %.3f s)\n", "choosing the file",
                qPrintable(hold(listing[0])), qPrintable(hold(listing[1])), listed[0], listed[1]);

    // The start: start() until the first samples, ticks 40 ms apart.
    Longest starting[2];
    double firstSamples[2] = {0, 0};
    for (int warm = 0; warm < 2; ++warm) {
        EDFVirtualDevice player;
        player.setPath(path);
        while (player.channelCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EDFVirtualDevice::resetSharedState();
        if (!warm)
            dropFromMemory(path);
        delivered = 0;
        QObject::connect(&player, &AbstractDevice::dataReady, count);
        Holds holds(app);
        const auto start = Clock::now();
        holds.call([&] { player.start(0); });
        // Its own timer would tick as well.
        player.stop();
        holds.call([&] { player.onDataTimer(); });
        while (delivered == 0 && secondsSince(start) < 60) {
            turnEventLoop(kTickMs);
            now += kTickMs;
            holds.call([&] { player.onDataTimer(); });
        }
        firstSamples[warm] = secondsSince(start);
        starting[warm] = holds.longest();
        player.close();
    }
    std::printf("  %-42s %-22s %-22s (first samples after %.3f s, %.3f s)\n", "starting",
                qPrintable(hold(starting[0])), qPrintable(hold(starting[1])), firstSamples[0], firstSamples[1]);

    // The whole file on a stepped clock, as fast as it is read, cold: every
    // read-ahead from disk.
    EDFVirtualDevice player;
    player.setPath(path);
    while (player.channelCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EDFVirtualDevice::resetSharedState();
    dropFromMemory(path);
    const bool peakReset = resetPeak();
    const long rssBefore = procStatusKiB("VmRSS");
    delivered = 0;
    sums.fill(0.0);
    QObject::connect(&player, &AbstractDevice::dataReady, count);
    // Ticks come from here; the player's own timer stays off.
    player.start(0);
    player.stop();
    player.onDataTimer();
    // The start, up to the first samples, was measured above.
    while (delivered == 0) {
        now += kTickMs;
        player.onDataTimer();
        turnEventLoop(1);
    }

    std::printf("VmRSS before playing %ld KiB%s\n", rssBefore,
                peakReset ? "" : " (peak not reset: VmHWM includes the writing)");
    std::printf("%10s %12s %14s %26s\n", "played", "wall", "VmRSS KiB", "longest hold (wall / CPU)");
    const qint64 checkpoint = std::max<qint64>(1, length / 8);
    qint64 nextCheckpoint = checkpoint;
    Holds playing(app);
    qint64 ticks = 0;
    const auto start = Clock::now();
    while (delivered < length) {
        now += kTickMs;
        const qint64 before = delivered;
        playing.call([&] { player.onDataTimer(); });
        ++ticks;
        // A tick that found its samples not read yet waits for them.
        if (delivered == before)
            turnEventLoop(1);
        else
            QCoreApplication::processEvents();
        if (delivered >= nextCheckpoint) {
            std::printf("%9.2fh %11.1fs %14ld %26s\n", double(delivered) / kRate / 3600.0, secondsSince(start),
                        procStatusKiB("VmRSS"), qPrintable(hold(playing.longest())));
            std::fflush(stdout);
            nextCheckpoint += checkpoint;
        }
    }
    const double playSeconds = secondsSince(start);
    player.close();
    double checksum = 0.0;
    for (const double sum : sums)
        checksum += sum;
    std::printf("played %lld samples per channel (sum %.17g) in %.1f s, %.0fx real time, %lld ticks\n", delivered,
                checksum, playSeconds, double(seconds) / playSeconds, ticks);
    std::printf("  %-42s %s   (a tick %s, an event %s)\n", "playing after the first samples (cold)",
                qPrintable(hold(playing.longest())), qPrintable(hold(playing.calls)),
                qPrintable(hold(app.longest)));
    std::printf("peak VmHWM while playing %ld KiB (%.1f MB)\n", procStatusKiB("VmHWM"),
                procStatusKiB("VmHWM") / 1024.0);
    NClock::setSource({}, {});
    return 0;
}
