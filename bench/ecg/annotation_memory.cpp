// Memory and time of the wavelet annotator over a long synthetic record.
// Run by hand: bench_ecg_annotation_memory [hours = 24] [rate = 1000]
// Prints the resident set of the input alone and the peak of each step above it.

#include "EcgAnnotation.h"
#include "ProcStatus.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Lets the next VmHWM reading show the peak of the following step only.
void resetPeak()
{
    // Writing 5 sets the kernel's peak mark, VmHWM, back to the current resident size. If the file
    // cannot be opened, nothing is reported and the next peak still includes the earlier steps.
    if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

// Sums five Gaussian bumps, each given by height, centre and width, with s in seconds from the
// tallest one: at s = 0 the result is about 1200.
double beatShape(double s)
{
    auto g = [](double t, double c, double w) { return std::exp(-(t - c) * (t - c) / (2 * w * w)); };
    return 150 * g(s, -0.16, 0.025) - 120 * g(s, -0.03, 0.008) + 1200 * g(s, 0.0, 0.010)
        - 300 * g(s, 0.03, 0.009) + 300 * g(s, 0.25, 0.045);
}

} // namespace

int main(int argc, char **argv)
{
    const double hours = argc > 1 ? std::atof(argv[1]) : 24.0;
    const double rate = argc > 2 ? std::atof(argv[2]) : 1000.0;
    // The defaults give 24 * 3600 * 1000 = 86,400,000 samples, 8 bytes each as doubles.
    const long long n = (long long)(hours * 3600 * rate);
    if (n <= 0 || n > 0x7fffffff) {
        std::fprintf(stderr, "record too long for int sample indexes\n");
        return 1;
    }

    std::vector<double> x(n, 0.0);
    // The beat spans 1.2 s with its peak in the middle: at 1000 Hz, index 600 is s = 0.
    std::vector<double> template_(int(1.2 * rate));
    for (std::size_t i = 0; i < template_.size(); ++i)
        template_[i] = beatShape(i / rate - 0.6);
    long long beat = 0;
    // Stops a second before the end, so the 0.6 s after the last peak still fits.
    for (double t = 0.6; t * rate < n - rate; ++beat) {
        const long long centre = (long long)(t * rate);
        for (std::size_t i = 0; i < template_.size(); ++i) {
            const long long at = centre - (long long)(0.6 * rate) + (long long)i;
            // Beats lie 0.7 to 0.9 s apart, less than the template's length, so neighbours overlap
            // and must be added, not assigned.
            if (at >= 0 && at < n)
                x[at] += template_[i];
        }
        t += 0.8 + 0.1 * std::sin(beat * 0.3);
    }
    for (long long i = 0; i < n; ++i)
        x[i] += 100 * std::sin(2 * M_PI * 0.2 * i / rate);

    // Read once the input is filled; both peaks below are given above this figure.
    const long inputKiB = procStatusKiB("VmRSS");
    std::printf("%.1f h at %.0f Hz: %lld samples, %lld beats, input resident %.0f MB\n", hours, rate,
                n, beat, inputKiB / 1024.0);

    const QString folder = QStringLiteral(":/ECG/filters");
    EcgAnnotation annotation;
    QElapsedTimer timer;

    resetPeak();
    timer.start();
    EcgAnnotationRecord *qrs = annotation.detectQrs(x.data(), int(n), rate, folder);
    std::printf("detectQrs: %d complexes, %.1f s, peak %.0f MB above the input\n",
                annotation.qrsCount(), timer.elapsed() / 1000.0,
                (procStatusKiB("VmHWM") - inputKiB) / 1024.0);
    if (!qrs)
        return 1;
    // Runs before the next reset and timer start, so its cost falls in neither step's figures.
    annotation.markEctopicBeats(qrs, annotation.qrsCount(), rate);

    // Memory the first step left resident still counts in this peak, as the baseline was taken
    // before it.
    resetPeak();
    timer.start();
    EcgAnnotationRecord *list =
        annotation.detectPTWaves(x.data(), int(n), rate, folder, qrs, annotation.qrsCount());
    std::printf("detectPTWaves: %d records, %.1f s, peak %.0f MB above the input\n",
                annotation.annotationCount(), timer.elapsed() / 1000.0,
                (procStatusKiB("VmHWM") - inputKiB) / 1024.0);

    std::vector<double> heartRates;
    std::vector<int> peaks;
    annotation.extractRPeaks(list, annotation.annotationCount(), rate, heartRates, peaks);
    std::printf("extractRPeaks: %zu peaks\n", peaks.size());
    return 0;
}
