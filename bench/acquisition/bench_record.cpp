// A day-long record written through the hub as fast as the pipeline goes:
// 8 channels at 500 Hz, filtered EDF+, unfiltered BDF+ and the text file,
// fed in 50 ms blocks (what the generator delivers per tick). Reports wall
// and CPU time, the files' sizes, and the resident memory at every eighth
// of the record and its peak, so a growth with the record's length shows.
// Run by hand:  build/bench/acquisition/bench_record [hours] [folder]
// (the files go to a temporary folder inside `folder`, /tmp by default, and
// are removed at the end; a day needs about 6 GB).
#include "ProcStatus.h"
#include "AcquisitionBench.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

using Block = QList<QList<float>>;

constexpr int kChannels = 8;
constexpr int kRate = 500;
constexpr int kBlockSamples = 25;

// One minute of EEG-like signal with noise, fed round and round: the bench
// itself stays the same size.
QList<Block> makeMinute()
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    QList<Block> blocks;
    for (int start = 0; start < 60 * kRate; start += kBlockSamples) {
        Block block(kChannels);
        for (int c = 0; c < kChannels; ++c) {
            block[c].resize(kBlockSamples);
            for (int k = 0; k < kBlockSamples; ++k) {
                const double t = double(start + k) / kRate;
                block[c][k] = eegLikeSample(c, t) + noise(random);
            }
        }
        blocks.append(block);
    }
    return blocks;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    showWarningsOnly();
    const auto [hours, parent] = longRecordArguments(argc, argv);
    QTemporaryDir dir(parent + QStringLiteral("/bench_record-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder in %s\n", qPrintable(parent));
        return 1;
    }

    const QList<Block> minute = makeMinute();
    VorbexCore hub; // default chains: high-pass, low-pass, mains canceller
    if (!hub.createDevice(kChannels, float(kRate))) {
        std::fprintf(stderr, "the hub did not start the device\n");
        return 1;
    }
    hub.enableRecordRawEDF(true);
    hub.enableRecordTDF(true);
    const QString edf = hub.startRecord(dir.filePath(QStringLiteral("day")), true);
    if (edf.isEmpty()) {
        std::fprintf(stderr, "the record did not start\n");
        return 1;
    }

    const qint64 totalBlocks = qint64(std::llround(hours * 3600.0 * kRate / kBlockSamples));
    const qint64 checkpoint = std::max<qint64>(1, totalBlocks / 8);
    std::printf("record: %.2f h of %d ch @ %d Hz in %d-sample blocks, EDF+ + BDF+ + text file\n", hours, kChannels,
                kRate, kBlockSamples);
    std::printf("start: VmRSS %ld KiB\n", procStatusKiB("VmRSS"));
    std::printf("%10s %12s %12s %14s\n", "recorded", "wall", "cpu", "VmRSS KiB");
    const double cpuStart = cpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    };
    for (qint64 b = 0; b < totalBlocks; ++b) {
        if (hub.addDataChannelWise(minute[qsizetype(b % minute.size())]).data.isEmpty()) {
            std::fprintf(stderr, "a block was dropped\n");
            return 1;
        }
        if ((b + 1) % checkpoint == 0 || b + 1 == totalBlocks) {
            std::printf("%9.2fh %11.1fs %11.1fs %14ld\n", double(b + 1) * kBlockSamples / kRate / 3600.0, elapsed(),
                        cpuSeconds() - cpuStart, procStatusKiB("VmRSS"));
            std::fflush(stdout);
        }
    }
    const QStringList files = hub.stopRecord();
    const double wall = elapsed();
    const double cpu = cpuSeconds() - cpuStart;
    for (const QString &file : files)
        std::printf("%-16s %10.1f MB\n", qPrintable(QFileInfo(file).fileName()), QFileInfo(file).size() / 1e6);
    std::printf("wall %.1f s, cpu %.1f s, %.0fx real time; peak VmHWM %ld KiB, VmRSS after stop %ld KiB\n", wall,
                cpu, hours * 3600.0 / wall, procStatusKiB("VmHWM"), procStatusKiB("VmRSS"));
    return 0;
}
