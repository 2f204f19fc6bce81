// Throughput of the hub's packet pipeline at the largest device layouts, with
// the default filter chains, fed in blocks of the size a belt delivers (4
// samples per channel up to 16 channels, 3 above). Reported as seconds of
// signal processed per second of one core (process CPU time), median over
// rounds. Run by hand:  build/bench/acquisition/bench_pipeline [seconds] [rounds]
#include "AcquisitionBench.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Block = QList<QList<float>>;

struct Layout
{
    int channels;
    float rate;
    int blockSamples;
};

QList<Block> makeBlocks(const Layout &layout, int seconds)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    const int total = int(layout.rate) * seconds;
    QList<Block> blocks;
    blocks.reserve(total / layout.blockSamples + 1);
    for (int start = 0; start < total; start += layout.blockSamples) {
        const int n = std::min(layout.blockSamples, total - start);
        Block block(layout.channels);
        for (int c = 0; c < layout.channels; ++c) {
            QList<float> &samples = block[c];
            samples.resize(n);
            for (int k = 0; k < n; ++k) {
                const double t = double(start + k) / layout.rate;
                samples[k] = eegLikeSample(c, t) + noise(random);
            }
        }
        blocks.append(block);
    }
    return blocks;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    showWarningsOnly();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    constexpr double kTarget = 200.0;

    const Layout layouts[] = {{21, 1000.0f, 3}, {16, 2000.0f, 4}};
    std::printf("pipeline: %d s of signal per round, %d rounds, default chains\n", seconds, rounds);
    std::printf("%-22s %12s %12s %12s %12s\n", "layout", "cpu min", "cpu median", "wall median", "x real time");
    bool met = true;
    for (const Layout &layout : layouts) {
        const QList<Block> blocks = makeBlocks(layout, seconds);
        std::vector<double> cpu, wall;
        for (int round = 0; round < rounds; ++round) {
            VorbexCore hub; // default chains: high-pass, low-pass, mains canceller
            if (!hub.createDevice(layout.channels, layout.rate) || hub.getCurrentMontage().size() != layout.channels) {
                std::fprintf(stderr, "the hub did not start a %d-channel device\n", layout.channels);
                return 1;
            }
            qsizetype accepted = 0;
            const double cpuStart = cpuSeconds();
            const auto wallStart = std::chrono::steady_clock::now();
            for (const Block &block : blocks)
                accepted += hub.addDataChannelWise(block).data.size();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - wallStart;
            cpu.push_back(cpuSeconds() - cpuStart);
            wall.push_back(took.count());
            if (accepted != qsizetype(blocks.size()) * layout.channels) {
                std::fprintf(stderr, "packets were dropped\n");
                return 1;
            }
        }
        const double ratio = seconds / median(cpu);
        met = met && ratio >= kTarget;
        char name[64];
        std::snprintf(name, sizeof name, "%d ch @ %.0f Hz, %d/blk", layout.channels, double(layout.rate),
                      layout.blockSamples);
        std::printf("%-22s %11.3fs %11.3fs %11.3fs %11.0fx\n", name, *std::min_element(cpu.begin(), cpu.end()),
                    median(cpu), median(wall), ratio);
    }
    std::printf("target %.0fx real time: %s\n", kTarget, met ? "met" : "NOT met");
    return 0;
}
