// Throughput of the live sample filters against scipy's sosfilt on the same
// samples and designs. Run by hand:  build/bench/filters/bench_filters [samples]
#include "ButterworthFilter.h"
#include "CAdaptiveFilter.h"
#include "CpuFeatures.h"
#include "FilterChain.h"
#include "NotchFilter.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Times four filter designs over one ECG and sets each beside a Python script that filters the
// same samples. main loads the samples once, writes them as raw floats to a temporary file for the
// script, then alternates timeChain over all designs with one runSosfilt. keepBest reduces the
// rounds to the fastest result per design name, and the final table joins both sides by that name,
// so the names in the case table must match those the script prints. The exit code is 0 when no
// design is slower than the script, 1 when one is, and 2 when the samples or a script run fail.
constexpr float kRate = 360.0f;
constexpr float kMains = 60.0f;
constexpr int kRounds = 5;

// A real ECG (lead MLII, 360 Hz, microvolts) repeated to the requested length,
// so the adaptive canceller sees the residual changes it meets in practice.
std::vector<float> makeSamples(qsizetype count, bool *ok)
{
    std::vector<float> x;
    QFile file(QStringLiteral(KAV_SHARED_DATA_DIR "/ecg/mitdb-100.i16"));
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file.fileName()));
        return x;
    }
    const QByteArray raw = file.readAll();
    // Two bytes make a sample, so an odd byte at the end is dropped.
    const qsizetype available = raw.size() / 2;
    *ok = available > 0;
    // An empty file gives an empty vector and skips the loop, which keeps the modulo below from
    // dividing by zero.
    x.resize(*ok ? count : 0);
    const auto *samples = reinterpret_cast<const uchar *>(raw.constData());
    for (qsizetype i = 0; *ok && i < count; ++i) {
        // Wraps around at the end of the recording: with 1000 samples available, i = 1002 reads
        // sample 2, at byte 4.
        const qsizetype k = (i % available) * 2;
        // The low byte comes first whatever the host's byte order, and the cast to qint16 restores
        // the sign: bytes FE FF give 0xFFFE, which is -2.
        x[i] = float(qint16(quint16(samples[k]) | quint16(samples[k + 1]) << 8));
    }
    return x;
}

struct Result
{
    double seconds = 0.0;
    double rms = 0.0;
};

double rmsOfSecondHalf(const std::vector<float> &y)
{
    double sum = 0.0;
    // Leaves out the first half, where the filters are still settling from their initial state; of
    // 5 samples the last 3 count.
    const size_t from = y.size() / 2;
    for (size_t i = from; i < y.size(); ++i)
        sum += double(y[i]) * y[i];
    return std::sqrt(sum / double(y.size() - from));
}

// One run over a fresh copy with freshly built filters, run the way a live
// channel runs its chain; design and copy stay outside the timed part.
using Chain = std::vector<std::unique_ptr<AbstractFilter>>;
Result timeChain(const std::function<Chain()> &build, const std::vector<float> &x)
{
    Chain chain = build();
    // These are borrowed pointers; chain owns the filters and has to outlive the call to process.
    QList<AbstractFilter *> stages;
    for (auto &f : chain)
        stages.append(f.get());
    // process overwrites its buffer, so each run needs its own copy for x to stay the same input
    // in later rounds.
    std::vector<float> y = x;
    const auto start = std::chrono::steady_clock::now();
    FilterChain::process(stages, y.data(), qsizetype(y.size()));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The RMS is computed after the clock has been read, so it adds nothing to the time.
    return {took.count(), rmsOfSecondHalf(y)};
}

void keepBest(QMap<QString, Result> *best, const QString &name, const Result &r)
{
    // The contains test matters because value() returns a default Result for a missing name, and
    // its 0.0 seconds would beat every real time. The whole Result is replaced, so the RMS kept
    // belongs to the fastest run.
    if (!best->contains(name) || r.seconds < best->value(name).seconds)
        best->insert(name, r);
}

Chain lowPass()
{
    Chain c;
    c.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, 4, kRate, 40.0f, 40.0f));
    return c;
}

Chain highPass()
{
    Chain c;
    c.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::HighPass, 4, kRate, 0.5f, 0.5f));
    return c;
}

Chain notch()
{
    Chain c;
    c.push_back(std::make_unique<NotchFilter>(kRate, kMains, 1.0f));
    return c;
}

// What the acquisition hub runs per channel: high-pass, low-pass, adaptive band-stop.
Chain liveChain()
{
    Chain c = highPass();
    c.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, 4, kRate, 40.0f, 40.0f));
    auto adaptive = std::make_unique<CAdaptiveFilter>();
    adaptive->init(kRate, kMains);
    c.push_back(std::move(adaptive));
    return c;
}

bool writeSamples(const std::vector<float> &x, const QString &path)
{
    // The file is flushed and closed when this object goes out of scope, before main starts the
    // script that reads it.
    QFile file(path);
    const qint64 bytes = qint64(x.size() * sizeof(float));
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(x.data()), bytes) != bytes) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// One run of every design through sosfilt on the samples in path.
QMap<QString, Result> runSosfilt(const QString &path, bool *ok)
{
    QMap<QString, Result> results;
    *ok = false;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KAV_SOSFILT_SCRIPT), path, QString::number(kRate), QString::number(kMains),
                  QStringLiteral("1")});
    // Waits up to ten minutes. After a timeout, returning destroys the QProcess, which kills a
    // script that is still running.
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        std::fprintf(stderr, "sosfilt run failed: %s\n", python.readAllStandardError().constData());
        return results;
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // A result line holds a name, the seconds and the RMS. Other lines are skipped, such as
        // the empty piece that split leaves after the final newline.
        if (parts.size() == 3)
            results.insert(QString::fromLatin1(parts[0]), {parts[1].toDouble(), parts[2].toDouble()});
    }
    *ok = results.size() == 4;
    // Succeeds with exactly four distinct names; a name printed twice fills a single entry.
    return results;
}

} // namespace

int main(int argc, char **argv)
{
    const qsizetype count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10'000'000;
    bool haveSamples = false;
    const std::vector<float> x = makeSamples(count, &haveSamples);
    if (!haveSamples)
        return 2;

    struct Case
    {
        const char *name;
        Chain (*build)();
    };
    const Case cases[] = {{"lowpass", lowPass}, {"highpass", highPass}, {"notch", notch}, {"chain", liveChain}};
    // Deletes the sample file along with the folder on every return from main, so it has to stay
    // in scope until the last script run.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("samples.f32"));
    if (!dir.isValid() || !writeSamples(x, path))
        return 2;

    // Rounds of ours then sosfilt, best of each side: on a shared machine both
    // sides then meet much the same load.
    QMap<QString, Result> ours, scipy;
    for (int round = 0; round < kRounds; ++round) {
        for (const Case &c : cases)
            keepBest(&ours, QString::fromLatin1(c.name), timeChain(c.build, x));
        bool ok = false;
        const QMap<QString, Result> run = runSosfilt(path, &ok);
        // One failed script run ends the benchmark without a table, since the best of fewer rounds
        // would not compare fairly.
        if (!ok)
            return 2;
        for (auto it = run.begin(); it != run.end(); ++it)
            keepBest(&scipy, it.key(), it.value());
    }
    // The live chain once more on the baseline instruction set, for machines
    // without the optional one (not part of the verdict below).
    const bool optional = CpuFeatures::avx();
    Result baselineChain;
    if (optional) {
        // Switched off around whole rounds, so the filters are both built and run without the
        // optional instructions, then switched on again.
        CpuFeatures::allowOptional(false);
        QMap<QString, Result> baseline;
        for (int round = 0; round < kRounds; ++round)
            keepBest(&baseline, QStringLiteral("chain"), timeChain(liveChain, x));
        CpuFeatures::allowOptional(true);
        baselineChain = baseline.value(QStringLiteral("chain"));
    }

    std::printf("%lld samples at %.0f Hz, best of %d rounds\n", static_cast<long long>(count), double(kRate), kRounds);
    std::printf("%-9s %14s %14s %8s %12s %12s\n", "design", "ours [MS/s]", "sosfilt [MS/s]", "ratio",
                "ours RMS", "sosfilt RMS");
    bool allFaster = true;
    for (const Case &c : cases) {
        const Result o = ours.value(QString::fromLatin1(c.name));
        const Result s = scipy.value(QString::fromLatin1(c.name));
        // Both times cover the same samples, so a ratio above 1 means ours is faster: 0.30 s for
        // sosfilt against 0.20 s gives 1.50. A tie at 1.0 still passes.
        const double ratio = s.seconds / o.seconds;
        allFaster = allFaster && ratio >= 1.0;
        // Throughput is in millions of samples per second: 10,000,000 samples in 0.05 s print as
        // 200.0.
        std::printf("%-9s %14.1f %14.1f %8.2f %12.4f %12.4f\n", c.name, count / o.seconds / 1e6,
                    count / s.seconds / 1e6, ratio, o.rms, s.rms);
    }
    if (optional) {
        const Result s = scipy.value(QStringLiteral("chain"));
        std::printf("%-9s %14.1f %14.1f %8.2f %12.4f %12.4f  (baseline instructions, for information)\n", "chain",
                    count / baselineChain.seconds / 1e6, count / s.seconds / 1e6, s.seconds / baselineChain.seconds,
                    baselineChain.rms, s.rms);
    }
    std::printf("sample loops use %s\n", optional ? "AVX" : "the baseline instructions (no AVX)");
    std::printf("chain: ours ends in the adaptive canceller, sosfilt in the notch (RMS differ by design)\n");
    std::printf(allFaster ? "ours at least as fast per sample in every design\n"
                          : "SLOWER than sosfilt in at least one design\n");
    return allFaster ? 0 : 1;
}
