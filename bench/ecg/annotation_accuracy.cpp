// R-peak sensitivity and positive predictivity of the wavelet path of the ECG
// processor on the shared MIT-BIH record 100 (360 Hz) and on that record
// with wide ventricular complexes put into its rhythm (premature and escape
// beats, see WideComplexes.h): clean, with the noise stress set (muscle,
// electrode motion and baseline wander in equal parts, NoiseStress.h) and
// with the moving-electrode artefacts of MotionNoise.h at falling
// signal-to-noise ratios, in both ways the program calls it: the record
// analysis (samples negated) and the live heart rate (samples as they
// come). Each row gives the detector with its search for wide complexes and
// without it side by side, the false peaks the search adds per 2000 beats
// (the larger of the two ways), the RR intervals shorter than 300 ms (each
// a false peak's sign), the wide complexes found, and the row's targets.
// Run by hand: bench_ecg_annotation_accuracy [tolerance ms] [motion seed]
// (the motion noise's base seed, to see that the figures hold for other
// draws of the same kinds of artefact; MotionNoise.h's own by default).

#include "ECGProcessor.h"
#include "MotionNoise.h"
#include "NoiseStress.h"
#include "WideComplexes.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Level
{
    const char *noise; // "clean", "stress" or "motion"
    double snr;
    double sensitivity; // target with the search, %; 0: none
    double predictivity;
};

struct Run
{
    noisestress::Score all;
    int wideFound = 0;
    int shortIntervals = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const double toleranceMs = argc > 1 ? std::atof(argv[1]) : 150.0;
    const std::uint64_t motionSeed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : motionnoise::kSeed;
    noisestress::Record record;
    if (!noisestress::loadRecord(QStringLiteral(KAV_SHARED_DATA_DIR "/ecg"), &record)) {
        std::fprintf(stderr, "cannot open the shared ECG data\n");
        return 1;
    }
    const double rate = noisestress::kRate;
    // The search may add one false peak per this many beats at most.
    constexpr double kBeatsPerAddedFalsePeak = 2000.0;
    bool allMet = true;

    auto table = [&](const char *title, const QList<float> &samples, const QList<int> &beats,
                     const QList<int> &wide, std::initializer_list<Level> levels) {
        QList<float> reference;
        for (int b : beats)
            reference.append(float(b * 1000.0 / rate));
        QList<float> wideReference;
        for (int b : wide)
            wideReference.append(float(b * 1000.0 / rate));
        std::printf("\n%s: %lld reference beats", title, static_cast<long long>(reference.size()));
        if (!wide.isEmpty())
            std::printf(", %lld of them wide complexes", static_cast<long long>(wide.size()));
        std::printf(", match within %.0f ms\n", toleranceMs);
        std::printf("| noise | record analysis with / without the search, Se / +P (TP FN FP) "
                    "| live with / without | false peaks added per 2000 beats | RR < 300 ms with / without "
                    "| wide found with / without | target | time |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
        for (const Level &level : levels) {
            const bool clean = std::isinf(level.snr);
            const QList<float> x = clean ? samples
                : level.noise[0] == 's' ? noisestress::noisy(samples, beats, rate, level.snr)
                                        : motionnoise::noisy(samples, beats, rate, level.snr, motionSeed);
            if (clean)
                std::printf("| clean |");
            else
                std::printf("| %s %.0f dB |", level.noise, level.snr);
            qint64 ms = 0;
            Run runs[2][2]; // [negated][with the search]
            for (bool negate : {true, false}) {
                for (bool search : {true, false}) {
                    QList<float> input = x;
                    if (negate) {
                        for (float &v : input)
                            v = -v;
                    }
                    ECGProcessor processor;
                    processor.setWideComplexSearch(search);
                    QElapsedTimer timer;
                    timer.start();
                    processor.analyze(true, std::move(input), float(rate), 1.0f, 1.0f);
                    ms += search ? timer.elapsed() : 0;
                    Run &run = runs[negate][search];
                    run.all = noisestress::score(processor.rPeakTimes(), reference, toleranceMs);
                    run.wideFound =
                        noisestress::score(processor.rPeakTimes(), wideReference, toleranceMs).truePositives;
                    for (float rr : processor.rrIntervals())
                        run.shortIntervals += rr < 300.0f ? 1 : 0;
                }
                const noisestress::Score &with = runs[negate][1].all;
                const noisestress::Score &without = runs[negate][0].all;
                std::printf(" %.2f / %.2f (%d %d %d) ; %.2f / %.2f (%d %d %d) |", with.sensitivity(),
                            with.predictivity(), with.truePositives, with.falseNegatives, with.falsePositives,
                            without.sensitivity(), without.predictivity(), without.truePositives,
                            without.falseNegatives, without.falsePositives);
            }
            int added = 0;
            for (const auto &way : runs)
                added = std::max(added, way[1].all.falsePositives - way[0].all.falsePositives);
            const double addedPer2000 = added * kBeatsPerAddedFalsePeak / reference.size();
            bool met = clean || addedPer2000 <= 1.0;
            std::printf(" %.2f (%d) |", addedPer2000, added);
            std::printf(" %d / %d |", runs[1][1].shortIntervals, runs[1][0].shortIntervals);
            if (!wide.isEmpty())
                std::printf(" %d / %d |", runs[1][1].wideFound, runs[1][0].wideFound);
            else
                std::printf(" - |");
            for (const auto &way : runs) {
                met = met && way[1].all.sensitivity() >= level.sensitivity
                    && way[1].all.predictivity() >= level.predictivity;
            }
            allMet = allMet && met;
            if (level.sensitivity > 0.0)
                std::printf(" >= %.1f / %.1f%s: %s |", level.sensitivity, level.predictivity,
                            clean ? "" : ", <= 1 added", met ? "met" : "NOT met");
            else
                std::printf(" %s |", clean ? "-" : met ? "<= 1 added: met" : "<= 1 added: NOT met");
            std::printf(" %lld ms |\n", static_cast<long long>(ms));
        }
    };
    table("record 100", record.samples, record.beats, {},
          {{"clean", INFINITY, 99.9, 99.9},
           {"stress", 24, 0, 0},
           {"stress", 18, 0, 0},
           {"stress", 12, 99.5, 99.5},
           {"stress", 6, 95, 90},
           {"stress", 0, 0, 0},
           {"motion", 24, 0, 0},
           {"motion", 12, 0, 0},
           {"motion", 6, 0, 0}});
    // The noise goes onto the set as it is, its inserted stretches included.
    const widecomplexes::Set set = widecomplexes::make(record.samples, record.beats, rate);
    table("record 100 with wide complexes", set.samples, set.beats, set.wide,
          {{"clean", INFINITY, 99.5, 99.5},
           {"stress", 24, 0, 0},
           {"stress", 18, 0, 0},
           {"stress", 12, 0, 0},
           {"stress", 6, 0, 0},
           {"motion", 24, 0, 0},
           {"motion", 12, 99, 99.5},
           {"motion", 6, 0, 0}});
    if (motionSeed != motionnoise::kSeed)
        std::printf("\nmotion noise from seed %llu\n", static_cast<unsigned long long>(motionSeed));
    std::printf("\nevery target %s\n", allMet ? "met" : "NOT met");
    return 0;
}
