// R-peak sensitivity and positive predictivity of the wavelet annotator on the
// shared MIT-BIH record 100 (360 Hz), with the samples as they come and negated.
// Run by hand: bench_ecg_annotation_accuracy [tolerance ms]

#include "EcgAnnotation.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

struct Score
{
    int truePositives = 0;
    int falsePositives = 0;
    int falseNegatives = 0;
    std::vector<int> missed;
};

Score score(const std::vector<int> &detected, const std::vector<int> &reference, int tolerance)
{
    Score s;
    std::vector<bool> used(detected.size(), false);
    std::size_t start = 0;
    for (int r : reference) {
        while (start < detected.size() && detected[start] < r - tolerance)
            ++start;
        int best = -1;
        for (std::size_t i = start; i < detected.size() && detected[i] <= r + tolerance; ++i) {
            if (!used[i] && (best < 0 || std::abs(detected[i] - r) < std::abs(detected[best] - r)))
                best = int(i);
        }
        if (best >= 0) {
            used[best] = true;
            ++s.truePositives;
        } else {
            ++s.falseNegatives;
            s.missed.push_back(r);
        }
    }
    for (bool u : used)
        s.falsePositives += u ? 0 : 1;
    return s;
}

std::vector<int> annotate(const std::vector<double> &x, double rate, int *complexes)
{
    EcgAnnotation annotation;
    EcgAnnotationRecord *qrs = annotation.detectQrs(x.data(), int(x.size()), rate,
                                                    QStringLiteral(":/ECG/filters"));
    *complexes = annotation.qrsCount();
    if (!qrs)
        return {};
    annotation.markEctopicBeats(qrs, annotation.qrsCount(), rate);
    EcgAnnotationRecord *list = annotation.detectPTWaves(x.data(), int(x.size()), rate,
                                                         QStringLiteral(":/ECG/filters"), qrs,
                                                         annotation.qrsCount());
    int count = annotation.annotationCount();
    if (!list || count == 0) {
        list = qrs;
        count = 2 * annotation.qrsCount();
    }
    std::vector<double> rates;
    std::vector<int> peaks;
    annotation.extractRPeaks(list, count, rate, rates, peaks);
    return peaks;
}

} // namespace

int main(int argc, char **argv)
{
    const double rate = 360.0;
    const double toleranceMs = argc > 1 ? std::atof(argv[1]) : 150.0;
    const QString dir = QStringLiteral(KAV_SHARED_DATA_DIR "/ecg/");
    QFile raw(dir + "mitdb-100.i16");
    QFile beats(dir + "mitdb-100.beats.csv");
    if (!raw.open(QIODevice::ReadOnly) || !beats.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot open the shared ECG data\n");
        return 1;
    }
    const QByteArray bytes = raw.readAll();
    std::vector<double> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = quint8(bytes[2 * i]);
        const auto hi = quint8(bytes[2 * i + 1]);
        samples[i] = qint16(quint16(lo | (hi << 8)));
    }
    std::vector<int> reference;
    QTextStream in(&beats);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(';');
        bool ok = false;
        const int sample = fields.value(0).toInt(&ok);
        if (ok)
            reference.push_back(sample);
    }

    const int tolerance = int(toleranceMs * rate / 1000.0);
    for (int sign : {1, -1}) {
        std::vector<double> x(samples.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = sign * samples[i];
        int complexes = 0;
        const std::vector<int> peaks = annotate(x, rate, &complexes);
        const Score s = score(peaks, reference, tolerance);
        const double se = 100.0 * s.truePositives / std::max(1, s.truePositives + s.falseNegatives);
        const double ppv = 100.0 * s.truePositives / std::max(1, s.truePositives + s.falsePositives);
        std::printf("%s: %d reference beats, %d QRS complexes, %zu R peaks, TP %d FN %d FP %d, "
                    "Se %.2f%% +P %.2f%%\n",
                    sign > 0 ? "as recorded" : "negated", int(reference.size()), complexes,
                    peaks.size(), s.truePositives, s.falseNegatives, s.falsePositives, se, ppv);
        for (int r : s.missed)
            std::printf("  missed reference beat at sample %d (%.2f s)\n", r, r / rate);
    }
    return 0;
}
