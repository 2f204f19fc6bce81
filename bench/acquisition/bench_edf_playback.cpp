// A long EDF+ file played by the EDF player from end to end: by default a
// day of 8 channels at 1 kHz (1.4 GB of file, 2.8 GB as floats). The file is
// written first; then the resident-memory peak is reset and the player runs
// on a stepped clock, 40 ms per tick as its timer would, as fast as it goes.
// Reports the file's size, the time to list the file (open and header),
// the playing time, every sample delivered, and the resident memory along
// the file and its peak while playing. The player must stay far below the
// size of the samples: under 100 MB for the day.
// Run by hand:  build/bench/acquisition/bench_edf_playback [hours] [folder]
// (the file goes to a temporary folder inside `folder`, /tmp by default, and
// is removed at the end).
#include "AcquisitionBench.h"
#include "EDFVirtualDevice.h"
#include "EDFWriter.h"
#include "NClock.h"
#include "ProcStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Block = QList<QList<float>>;

constexpr int kChannels = 8;
constexpr int kRate = 1000;
constexpr int kTickMs = 40;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
        const auto start = std::chrono::steady_clock::now();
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

    qint64 now = 1'700'000'000'000;
    NClock::setSource([&now] { return now; });
    const bool peakReset = resetPeak();
    const long rssBefore = procStatusKiB("VmRSS");

    EDFVirtualDevice player;
    auto start = std::chrono::steady_clock::now();
    player.setPath(path);
    const double listSeconds = secondsSince(start);
    if (player.lengthSamples() != length || player.channelCount() != kChannels) {
        std::fprintf(stderr, "the player found %lld samples of %d channels\n", player.lengthSamples(),
                     player.channelCount());
        return 1;
    }

    qint64 delivered = 0;
    double checksum = 0.0;
    QObject::connect(&player, &AbstractDevice::dataReady, [&](const Block &block) {
        delivered += block.first().size();
        for (const QList<float> &channel : block)
            if (!channel.isEmpty())
                checksum += double(channel.first());
    });
    // Ticks come from here; the player's own timer stays off.
    player.start(0);
    player.stop();
    player.onDataTimer();

    std::printf("listed in %.3f s; VmRSS before playing %ld KiB%s\n", listSeconds, rssBefore,
                peakReset ? "" : " (peak not reset: VmHWM includes the writing)");
    std::printf("%10s %12s %14s\n", "played", "wall", "VmRSS KiB");
    const qint64 checkpoint = std::max<qint64>(1, length / 8);
    qint64 nextCheckpoint = checkpoint;
    start = std::chrono::steady_clock::now();
    while (delivered < length) {
        now += kTickMs;
        player.onDataTimer();
        if (delivered >= nextCheckpoint) {
            std::printf("%9.2fh %11.1fs %14ld\n", double(delivered) / kRate / 3600.0, secondsSince(start),
                        procStatusKiB("VmRSS"));
            std::fflush(stdout);
            nextCheckpoint += checkpoint;
        }
    }
    const double playSeconds = secondsSince(start);
    player.close();
    std::printf("played %lld samples per channel (checksum %.1f) in %.1f s, %.0fx real time\n", delivered, checksum,
                playSeconds, double(seconds) / playSeconds);
    std::printf("peak VmHWM while listing and playing %ld KiB (%.1f MB)\n", procStatusKiB("VmHWM"),
                procStatusKiB("VmHWM") / 1024.0);
    NClock::setSource({});
    return 0;
}
