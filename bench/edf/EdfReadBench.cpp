// Opens a 24-hour, 8-channel, 500 Hz EDF+ file and reads one whole channel,
// with our file layer and with the packaged EDF library (a separate program),
// each a few times on a warm page cache; prints the best times side by side.
//
// Usage: edf_read_bench [file]   (without a file, one is written to a temporary folder)

#include "EdfFileLayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The written file and the reads share these values. A file given on the command line must have a
// signal at index kSignal, counted from 0.
constexpr int kChannels = 8;
constexpr int kRate = 500;
constexpr int kSeconds = 24 * 3600;
constexpr int kSignal = 3;
constexpr int kRuns = 3;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Writes the input when no file is given. The sines are computed inside the loop, so the time main
// prints for this step includes them and is not a pure writing speed.
bool writeRecording(const QByteArray &path)
{
    const int h = edf_open_for_writing(path.constData(), EDF_KIND_EDFPLUS, kChannels);
    if (h < 0)
        return false;
    edf_set_annotation_signal_count(h, 2);
    for (int c = 0; c < kChannels; ++c) {
        edf_set_signal_label(h, c, ("EEG " + QByteArray::number(c)).constData());
        edf_set_signal_unit(h, c, "uV");
        edf_set_signal_physical_min(h, c, -2000);
        edf_set_signal_physical_max(h, c, 2000);
        edf_set_signal_digital_min(h, c, -32768);
        edf_set_signal_digital_max(h, c, 32767);
        edf_set_signal_sample_rate(h, c, kRate);
    }
    std::vector<double> samples(kRate);
    for (int s = 0; s < kSeconds; ++s) {
        for (int c = 0; c < kChannels; ++c) {
            // The sample index runs on across seconds, so the wave has no jump at record borders.
            // Its largest value, 43,199,999, still fits an int, and the 800 uV amplitude stays
            // within the 2000 uV range set above.
            for (int k = 0; k < kRate; ++k)
                samples[size_t(k)] = 800.0 * std::sin((s * kRate + k) * 0.01 * (c + 1));
            // One call per channel, in channel order, for every second; the order alone tells the
            // layer which signal the samples belong to.
            if (edf_write_signal_record(h, samples.data()) != 0)
                return false;
        }
        if (s % 60 == 0)
            edf_queue_annotation(h, qint64(s) * 10000, 10000, "minute mark");
    }
    return edf_close_handle(h) == 0;
}

// Best figures over several runs. The times start at 1e300 so that the first run always replaces
// them. Opening and reading are minimised separately, so the printed total can combine two
// different runs.
struct Figures
{
    double openMs = 1e300;
    double readMs = 1e300;
    double checksum = 0.0;
};

// Splits the time in two: opening, which asks for all annotations, and reading, which includes
// adding up the samples. Closing falls outside both.
bool runOurs(const QByteArray &path, int block, Figures *best)
{
    auto info = std::make_unique<edf_file_info_struct>();
    const double start = nowMs();
    if (edf_open_for_reading(path.constData(), info.get(), EDF_ANNOTATIONS_ALL) != 0)
        return false;
    const double opened = nowMs();
    std::vector<double> buffer(static_cast<size_t>(block));
    double checksum = 0.0;
    long long left = info->signal_info[kSignal].samples_in_file;
    while (left > 0) {
        // Shortens the final block to the samples that remain, so the loop ends exactly at the end
        // of the signal.
        const int n = int(std::min<long long>(left, block));
        if (edf_read_signal_physical(info->handle, kSignal, n, buffer.data()) != n)
            return false;
        for (int i = 0; i < n; ++i)
            checksum += buffer[size_t(i)];
        left -= n;
    }
    const double read = nowMs();
    edf_close_handle(info->handle);
    best->openMs = std::min(best->openMs, opened - start);
    best->readMs = std::min(best->readMs, read - opened);
    // Overwritten by each run rather than minimised; the same file should give the same sum each
    // time.
    best->checksum = checksum;
    return true;
}

// Starts the other program with the same signal and block size and waits without a time limit. Its
// output is read as opening time, reading time and checksum, and any other number of fields counts
// as a failure.
bool runTheirs(const QByteArray &path, int block, Figures *best)
{
    QProcess process;
    process.start(QStringLiteral(EDFLIB_BENCH_PATH),
                  {QFile::decodeName(path), QString::number(kSignal), QString::number(block)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return false;
    const QList<QByteArray> parts = process.readAllStandardOutput().simplified().split(' ');
    if (parts.size() != 3)
        return false;
    best->openMs = std::min(best->openMs, parts[0].toDouble());
    best->readMs = std::min(best->readMs, parts[1].toDouble());
    best->checksum = parts[2].toDouble();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Deleted with its contents when main returns, so a recording written here lasts through all
    // the reads.
    QTemporaryDir dir;
    QByteArray path;
    if (argc > 1) {
        path = argv[1];
    } else {
        path = QFile::encodeName(dir.filePath(QStringLiteral("day.edf")));
        const double start = nowMs();
        if (!writeRecording(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.constData());
            return 1;
        }
        std::printf("wrote %s (24 h, %d channels, %d Hz) in %.0f ms\n", path.constData(), kChannels, kRate,
                    nowMs() - start);
    }
    std::printf("%-12s %-8s %10s %10s %10s\n", "block", "reader", "open ms", "read ms", "total ms");
    // The blocks are 500, 30,000 and 43,200,000 samples. On a day-long file that means 86,400,
    // 1440 and 1 read calls per channel.
    for (const int block : {kRate, 60 * kRate, kRate * kSeconds}) {
        Figures ours, theirs;
        for (int run = 0; run < kRuns; ++run) {
            // If the file was not cached yet, the first read pays for loading it, and taking the
            // best of the three runs hides that cost. Either side failing ends the program.
            if (!runTheirs(path, block, &theirs) || !runOurs(path, block, &ours)) {
                std::fprintf(stderr, "a read failed\n");
                return 1;
            }
        }
        const QByteArray label = block == kRate ? "1 s" : block == 60 * kRate ? "1 min" : "whole";
        std::printf("%-12s %-8s %10.1f %10.1f %10.1f\n", label.constData(), "ours", ours.openMs, ours.readMs,
                    ours.openMs + ours.readMs);
        std::printf("%-12s %-8s %10.1f %10.1f %10.1f\n", label.constData(), "EDFlib", theirs.openMs,
                    theirs.readMs, theirs.openMs + theirs.readMs);
        // Tolerates a relative difference of one millionth plus 0.001, so a sum of 2,000,000 may
        // be off by about 2.
        if (std::fabs(ours.checksum - theirs.checksum) > 1e-6 * std::fabs(theirs.checksum) + 1e-3)
            std::printf("checksums differ: %.6f against %.6f\n", ours.checksum, theirs.checksum);
    }
    return 0;
}
