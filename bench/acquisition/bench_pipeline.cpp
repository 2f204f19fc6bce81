// Throughput of the hub's packet pipeline at the largest device layouts, with
// the default filter chains, fed in blocks of the size a belt delivers (4
// samples per channel up to 16 channels, 3 above); the last layout also runs
// a spectrum on every channel (1 s window, 10 % taper) with both meta indexes
// fed by all channels, at the rate the spectra are shown: the spectrum views
// and the band-power table take four a second, and more spectra than that are
// computed for no one. Every layout must run at 200 times real time.
// Reported as seconds of signal processed per second of one core (process CPU
// time), median over rounds.
// Run by hand:  build/bench/acquisition/bench_pipeline [seconds] [rounds]
#include "AcquisitionBench.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Block = QList<QList<float>>;

struct Layout
{
    int channels;
    float rate;
    int blockSamples;
    bool spectra;
    double target; // times real time
};

constexpr float kSpectrumWindowSeconds = 1.0f;
constexpr float kSpectrumStepSeconds = 0.25f;
constexpr float kSpectrumTaperPercent = 10.0f;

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
    const Layout layouts[] = {
        {21, 1000.0f, 3, false, 200.0}, {16, 2000.0f, 4, false, 200.0}, {21, 1000.0f, 3, true, 200.0}};
    std::printf("pipeline: %d s of signal per round, %d rounds, default chains\n", seconds, rounds);
    std::printf("%-30s %12s %12s %12s %12s %8s\n", "layout", "cpu min", "cpu median", "wall median", "x real time",
                "target");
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
            QList<int> all(layout.channels);
            std::iota(all.begin(), all.end(), 0);
            if (layout.spectra) {
                hub.startSpectrumCalculation(kSpectrumWindowSeconds, kSpectrumStepSeconds, kSpectrumTaperPercent);
                for (int index : {VorbexCore::Meditation, VorbexCore::Concentration})
                    hub.startMetaIndexMetering(index, all, 0, 100, 0, 100, 0, 100, 1000, 1000, 10, 16, true);
            }
            qsizetype accepted = 0;
            qsizetype spectra = 0;
            const double cpuStart = cpuSeconds();
            const auto wallStart = std::chrono::steady_clock::now();
            for (const Block &block : blocks) {
                const VorbexDataResult result = hub.addDataChannelWise(block);
                accepted += result.data.size();
                spectra += result.hasSpectrum;
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - wallStart;
            cpu.push_back(cpuSeconds() - cpuStart);
            wall.push_back(took.count());
            if (accepted != qsizetype(blocks.size()) * layout.channels) {
                std::fprintf(stderr, "packets were dropped\n");
                return 1;
            }
            // One spectrum per step once the first window is full.
            const qsizetype expected =
                layout.spectra ? qsizetype((seconds - kSpectrumWindowSeconds) / kSpectrumStepSeconds) : 0;
            if (std::abs(spectra - expected) > 1) {
                std::fprintf(stderr, "%lld spectra instead of about %lld\n", qlonglong(spectra), qlonglong(expected));
                return 1;
            }
        }
        const double ratio = seconds / median(cpu);
        met = met && ratio >= layout.target;
        char name[64];
        std::snprintf(name, sizeof name, "%d ch @ %.0f Hz, %d/blk%s", layout.channels, double(layout.rate),
                      layout.blockSamples, layout.spectra ? ", spectra" : "");
        std::printf("%-30s %11.3fs %11.3fs %11.3fs %11.0fx %7.0fx\n", name, *std::min_element(cpu.begin(), cpu.end()),
                    median(cpu), median(wall), ratio, layout.target);
    }
    std::printf("targets: %s\n", met ? "met" : "NOT met");
    return 0;
}
