// R-peak sensitivity and positive predictivity of the wavelet path of the ECG
// processor on the shared MIT-BIH record 100 (360 Hz), clean and with the
// noise stress set (muscle, electrode motion and baseline wander in equal
// parts) at falling signal-to-noise ratios, in both ways the program calls
// it: the record analysis (samples negated) and the live heart rate (samples
// as they come), each level beside its target where it has one; then the
// same for the record with wide ventricular complexes put into its rhythm
// (premature and escape beats, see WideComplexes.h), with the share of those
// complexes found. Run by hand: bench_ecg_annotation_accuracy [tolerance ms]

#include "ECGProcessor.h"
#include "NoiseStress.h"
#include "WideComplexes.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const double toleranceMs = argc > 1 ? std::atof(argv[1]) : 150.0;
    noisestress::Record record;
    if (!noisestress::loadRecord(QStringLiteral(KAV_SHARED_DATA_DIR "/ecg"), &record)) {
        std::fprintf(stderr, "cannot open the shared ECG data\n");
        return 1;
    }
    const double rate = noisestress::kRate;

    struct Level
    {
        double snr;
        double sensitivity; // target, %; 0: none
        double predictivity;
    };
    // One table per set: each level, both ways, beside its target.
    auto table = [&](const QList<float> &samples, const QList<int> &beats, const QList<int> &wide,
                     std::initializer_list<Level> levels) {
        QList<float> reference;
        for (int b : beats)
            reference.append(float(b * 1000.0 / rate));
        QList<float> wideReference;
        for (int b : wide)
            wideReference.append(float(b * 1000.0 / rate));
        std::printf("\n%lld reference beats", static_cast<long long>(reference.size()));
        if (!wide.isEmpty())
            std::printf(", %lld of them wide complexes", static_cast<long long>(wide.size()));
        std::printf(", match within %.0f ms\n", toleranceMs);
        std::printf("| SNR | record analysis Se / +P (TP FN FP) | live Se / +P (TP FN FP) |%s target Se / +P | time |\n",
                    wide.isEmpty() ? "" : " wide found (record / live) |");
        std::printf("|---|---|---|%s---|---|\n", wide.isEmpty() ? "" : "---|");
        for (const Level &level : levels) {
            const double snr = level.snr;
            bool met = true;
            const QList<float> x = std::isinf(snr) ? samples : noisestress::noisy(samples, beats, rate, snr);
            std::printf(std::isinf(snr) ? "| clean |" : "| %.0f dB |", snr);
            qint64 ms = 0;
            int wideFound[2] = {0, 0};
            for (bool negate : {true, false}) {
                QList<float> input = x;
                if (negate) {
                    for (float &v : input)
                        v = -v;
                }
                ECGProcessor processor;
                QElapsedTimer timer;
                timer.start();
                processor.analyze(true, std::move(input), float(rate), 1.0f, 1.0f);
                ms += timer.elapsed();
                const noisestress::Score s =
                    noisestress::score(processor.rPeakTimes(), reference, toleranceMs);
                wideFound[negate ? 0 : 1] =
                    noisestress::score(processor.rPeakTimes(), wideReference, toleranceMs).truePositives;
                std::printf(" %.2f / %.2f (%d %d %d) |", s.sensitivity(), s.predictivity(),
                            s.truePositives, s.falseNegatives, s.falsePositives);
                met = met && s.sensitivity() >= level.sensitivity && s.predictivity() >= level.predictivity;
            }
            if (!wide.isEmpty())
                std::printf(" %d / %d |", wideFound[0], wideFound[1]);
            if (level.sensitivity > 0.0)
                std::printf(" >= %.1f / %.1f: %s |", level.sensitivity, level.predictivity, met ? "met" : "NOT met");
            else
                std::printf(" - |");
            std::printf(" %lld ms |\n", static_cast<long long>(ms));
        }
    };
    table(record.samples, record.beats, {},
          {{INFINITY, 99.9, 99.9}, {24, 0, 0}, {18, 0, 0}, {12, 99.5, 99.5}, {6, 95, 90}, {0, 0, 0}});
    // The noise goes onto the set as it is, its inserted stretches included.
    const widecomplexes::Set set = widecomplexes::make(record.samples, record.beats, rate);
    table(set.samples, set.beats, set.wide, {{INFINITY, 99.5, 99.5}, {24, 0, 0}, {18, 0, 0}, {12, 0, 0}, {6, 0, 0}});
    return 0;
}
