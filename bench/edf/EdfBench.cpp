// Speed and peak memory of reading and writing a day-long recording (24 h,
// 8 channels, 500 Hz, EDF+) through our file layer, EDFReader and EDFWriter,
// each beside the packaged EDF library doing the same work.
//
//   edf_bench [--rounds N] [--cold] [--file day.edf] [case...]
//
// Every measurement runs in a process of its own (ours: this program with
// --run, theirs: edflib_bench; the two libraries export the same names), so
// each side's peak resident memory is its own. Within a round the side that
// goes first alternates, so a machine loaded by other work weighs on both
// alike; minimum and median over the rounds are printed with their ratio.
// --cold drops the page cache before every read (root only; it slows down
// everything else on the machine for a while). The case channel-after-write
// writes the day-long file anew (700 MB, from this process) before every
// read, so each side reads in the memory state a finished recording leaves:
// the page cache full of the file just written. Every run is printed beside
// its round's other side, with the system time the reading process spent.

#include "EDFReader.h"
#include "EDFWriter.h"
#include "EdfBenchSignal.h"
#include "EdfFileLayer.h"
#include "ProcStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Block sizes of the plain layer reads, in samples.
constexpr int kSecond = kBenchRate;
// Block lengths stay ints because the read calls take an int count: a minute is 30,000 samples and
// the whole day is 500 * 86,400 = 43,200,000, well within range.
constexpr int kMinute = 60 * kBenchRate;
constexpr int kWhole = kBenchRate * kBenchSeconds;
// The packaged library's block for whole-channel reads (its fastest of
// 1 s, 1 min and 10 min on this recording).
constexpr int kTheirFloatBlock = kMinute;

// The steady clock cannot jump when the wall clock is set, but its starting point is arbitrary, so
// only differences between two calls mean anything.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Holds 10 s * 8 channels * 500 Hz = 40,000 floats. The writers build it before they start their
// clock, so computing the sines never counts as writing time.
std::vector<float> benchTable()
{
    std::vector<float> table(EDF_BENCH_TABLE_SIZE);
    edfBenchFillTable(table.data());
    return table;
}

// What one measurement leaves for runOne to print. The write cases keep the checksum at 0; the
// read cases sum the samples into it, which lets drive compare what both sides read.
struct Result
{
    double ms = 0.0;
    double checksum = 0.0;
};

// ---- our side: one measurement per process -------------------------------------

bool layerWrite(const char *path, Result *result)
{
    // Samples are widened to double before the clock starts, since the layer takes doubles and the
    // conversion is not part of the work being measured. drive also calls this function to make
    // its input files.
    const std::vector<float> table = benchTable();
    const std::vector<double> doubles(table.begin(), table.end());
    const double start = nowMs();
    const int h = edf_open_for_writing(path, EDF_KIND_EDFPLUS, kBenchChannels);
    if (h < 0)
        return false;
    // The signal settings all come before the first sample record. The physical range of 4000 uV
    // spread over 65,535 digital steps gives about 0.061 uV per step, and the table's peaks of at
    // most 850 uV stay inside it.
    edf_set_annotation_signal_count(h, 2);
    for (int c = 0; c < kBenchChannels; ++c) {
        edf_set_signal_label(h, c, ("EEG " + QByteArray::number(c)).constData());
        edf_set_signal_unit(h, c, "uV");
        edf_set_signal_physical_min(h, c, -2000);
        edf_set_signal_physical_max(h, c, 2000);
        edf_set_signal_digital_min(h, c, -32768);
        edf_set_signal_digital_max(h, c, 32767);
        edf_set_signal_sample_rate(h, c, kBenchRate);
    }
    for (int s = 0; s < kBenchSeconds; ++s) {
        // The table repeats every ten seconds. Second 12, for example, uses table second 2, which
        // starts at 2 * 8 * 500 = 8000 doubles into the array.
        const double *second = doubles.data() + (s % kBenchTableSeconds) * kBenchChannels * kBenchRate;
        for (int c = 0; c < kBenchChannels; ++c) {
            // The call names no channel, so the order of calls decides where the samples go:
            // channels 0 to 7 in turn for every second. Skipping or swapping one would shift the
            // data into the wrong signals.
            if (edf_write_signal_record(h, second + c * kBenchRate) != 0)
                return false;
        }
        // Onsets count 10,000 to the second here, so the mark at second 60 is queued as 600,000.
        // EDFWriter below is given milliseconds instead.
        if (s % kBenchMarkEvery == 0)
            edf_queue_annotation(h, qint64(s) * 10000, 0, "minute mark");
    }
    // Closing belongs to the measured time and its result is checked, so a file that could not be
    // finished counts as a failed run rather than a fast one.
    if (edf_close_handle(h) != 0)
        return false;
    result->ms = nowMs() - start;
    return true;
}

bool writerWrite(const char *path, Result *result)
{
    const std::vector<float> table = benchTable();
    QList<QString> labels;
    for (int c = 0; c < kBenchChannels; ++c)
        labels.append(QStringLiteral("EEG %1").arg(c));
    // The clock starts before the writer is constructed, because the constructor opens the file;
    // the table and labels are ready by then.
    const double start = nowMs();
    EDFWriter writer(QString::fromLocal8Bit(path), labels, kBenchRate, {}, {});
    if (!writer.isFileOpen())
        return false;
    for (int s = 0; s < kBenchSeconds; ++s) {
        // Each second is handed over as one block of 8 * 500 floats, channel after channel, in the
        // layout edfBenchFillTable produces.
        const float *second = table.data() + (s % kBenchTableSeconds) * kBenchChannels * kBenchRate;
        if (!writer.writeData(kBenchRate, second))
            return false;
        if (s % kBenchMarkEvery == 0)
            writer.addAnnotation(QStringLiteral("minute mark"), s * 1000, 0);
    }
    if (!writer.close(true))
        return false;
    result->ms = nowMs() - start;
    return true;
}

// Times opening, reading, summing and closing together; readDoubles in edflib_bench is timed over
// the same steps. A block of one second means 86,400 read calls on the day-long file, one minute
// 1440, and the whole channel a single call.
bool layerRead(const char *path, int block, Result *result)
{
    const double start = nowMs();
    auto info = std::make_unique<edf_file_info_struct>();
    if (edf_open_for_reading(path, info.get(), EDF_ANNOTATIONS_ALL) != 0)
        return false;
    std::vector<double> buffer(static_cast<size_t>(block));
    long long left = info->signal_info[kBenchSignal].samples_in_file;
    while (left > 0) {
        // The last block may be shorter than the buffer, so the count is cut to what is left. A
        // read that returns any other count ends the run as failed.
        const int n = int(std::min<long long>(left, block));
        if (edf_read_signal_physical(info->handle, kBenchSignal, n, buffer.data()) != n)
            return false;
        for (int i = 0; i < n; ++i)
            result->checksum += buffer[size_t(i)];
        left -= n;
    }
    edf_close_handle(info->handle);
    result->ms = nowMs() - start;
    return true;
}

// Whole channels as floats, the way the playback device takes a recording.
bool readerRead(const char *path, bool allChannels, Result *result)
{
    const double start = nowMs();
    EDFReader reader(QString::fromLocal8Bit(path));
    if (!reader.open())
        return false;
    QList<QList<float>> channels;
    // Both bounds are inclusive: one channel runs from 3 to 3, all channels from 0 to
    // channelAmount() - 1.
    const int first = allChannels ? 0 : kBenchSignal;
    const int last = allChannels ? reader.channelAmount() - 1 : kBenchSignal;
    for (int c = first; c <= last; ++c)
        channels.append(reader.getChannelDataFloat(uint(c), 0, reader.lengthSamples()));
    // The clock stops after closing but before summing, as in readFloats on the other side. The
    // channels stay in the list until then, so with all eight kept the peak memory includes about
    // 8 * 165 MiB of samples.
    reader.close();
    result->ms = nowMs() - start;
    for (const QList<float> &channel : std::as_const(channels))
        for (const float v : channel)
            result->checksum += v;
    return true;
}

// The system CPU time of this process so far, ms.
double systemMs()
{
    // Covers the whole life of the process, start-up included, and leaves out time spent in user
    // code.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
}

// Runs in the child process. It maps a case name to a measurement, and a name it does not know
// leaves ok false and ends in exit code 1. The names must match those in cases(), because drive
// passes them on unchanged.
int runOne(const QByteArray &name, const char *path)
{
    Result result;
    bool ok = false;
    if (name == "layer-read-1s")
        ok = layerRead(path, kSecond, &result);
    else if (name == "layer-read-1min")
        ok = layerRead(path, kMinute, &result);
    else if (name == "layer-read-whole")
        ok = layerRead(path, kWhole, &result);
    else if (name == "reader-channel" || name == "channel-after-write")
        ok = readerRead(path, false, &result);
    else if (name == "reader-all")
        ok = readerRead(path, true, &result);
    else if (name == "layer-write")
        ok = layerWrite(path, &result);
    else if (name == "writer")
        ok = writerWrite(path, &result);
    if (!ok) {
        std::fprintf(stderr, "%s failed on %s\n", name.constData(), path);
        return 1;
    }
    // One line of four fields, in the order start() parses them: milliseconds, peak KiB, checksum,
    // system milliseconds. VmHWM is the high-water mark of resident memory, so it still shows
    // buffers that were freed before this point.
    std::printf("%.1f %ld %.6f %.1f\n", result.ms, procStatusKiB("VmHWM"), result.checksum, systemMs());
    return 0;
}

// ---- the driver ---------------------------------------------------------------

struct Case
{
    // Serves as the filter word on the command line, as the --run argument for our side and as the
    // label in the output.
    const char *name;
    const char *what;
    QStringList theirs; // edflib_bench arguments; "%in" and "%out" stand for the files
    // Tells drive to hand our side the output path, to leave the case out of cold runs and to skip
    // the round-by-round and checksum report, which only make sense for reads.
    bool writes;
    bool afterWrite = false; // the file is written anew before every read
};

const QList<Case> &cases()
{
    // Each entry pairs our case with the edflib_bench mode doing the same work. In read-float, a
    // signal of -1 asks for every channel, the counterpart of reader-all.
    static const QList<Case> all = {
        {"layer-read-1s", "file layer, one channel as doubles in 1 s blocks",
         {"read", "%in", QString::number(kBenchSignal), QString::number(kSecond)}, false},
        {"layer-read-1min", "file layer, one channel as doubles in 1 min blocks",
         {"read", "%in", QString::number(kBenchSignal), QString::number(kMinute)}, false},
        {"layer-read-whole", "file layer, one channel as doubles in one block",
         {"read", "%in", QString::number(kBenchSignal), QString::number(kWhole)}, false},
        {"reader-channel", "EDFReader::getChannelDataFloat, one whole channel",
         {"read-float", "%in", QString::number(kBenchSignal), QString::number(kTheirFloatBlock)}, false},
        {"reader-all", "EDFReader::getChannelDataFloat, all 8 channels kept",
         {"read-float", "%in", "-1", QString::number(kTheirFloatBlock)}, false},
        {"channel-after-write", "EDFReader::getChannelDataFloat, one whole channel, right after the file was written",
         {"read-float", "%out", QString::number(kBenchSignal), QString::number(kTheirFloatBlock)}, false, true},
        {"layer-write", "file layer, 24 h from doubles, one call per signal and second",
         {"write-double", "%out"}, true},
        {"writer", "EDFWriter, 24 h from 1 s float blocks",
         {"write-float", "%out"}, true},
    };
    return all;
}

struct Run
{
    double ms = 0.0;
    long peakKiB = 0;
    double checksum = 0.0;
    double systemMs = -1.0; // not known for the other side's writes
};

// Runs one measurement to its end and parses its output line. False covers a program that did not
// start, a crash, a non-zero exit code and a line with the wrong number of fields.
bool start(const QString &program, const QStringList &arguments, Run *run)
{
    QProcess process;
    // Error messages of the child go straight to our stderr, so only the figures arrive on the
    // captured stdout.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // The -1 removes QProcess's default limit of 30 seconds, which a slow day-long run could
    // exceed.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    // simplified() strips the trailing newline and joins runs of white space, so the split yields
    // exactly one part per field.
    const QList<QByteArray> parts = process.readAllStandardOutput().simplified().split(' ');
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    run->ms = parts[0].toDouble();
    run->peakKiB = parts[1].toLong();
    run->checksum = parts[2].toDouble();
    if (parts.size() == 4)
        run->systemMs = parts[3].toDouble();
    return true;
}

// Syncs first because the kernel drops only clean pages; data still waiting to be written would
// stay cached. Writing 3 frees the page cache together with cached directory entries and inodes.
bool dropCaches()
{
    ::sync();
    QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
    return control.open(QIODevice::WriteOnly) && control.write("3\n") == 2;
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() >= 3 ? parts[0] + ' ' + parts[1] + ' ' + parts[2] : "?";
}

// Takes a copy, so sorting does not disturb the caller's round order, which the round-by-round
// lines rely on. Five values give the one at index 2, four give the mean of indexes 1 and 2. The
// list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int drive(const QStringList &arguments)
{
    int rounds = 5;
    bool cold = false;
    QString input;
    QStringList wanted;
    for (int i = 0; i < arguments.size(); ++i) {
        // At least one round is kept, even when the number does not parse and toInt() gives 0,
        // because the minimum and median below need a value.
        if (arguments[i] == QLatin1String("--rounds") && i + 1 < arguments.size())
            rounds = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--cold"))
            cold = true;
        else if (arguments[i] == QLatin1String("--file") && i + 1 < arguments.size())
            input = arguments[++i];
        else
            wanted.append(arguments[i]);
    }
    // Tried once up front, so a missing permission ends the program before it spends time writing
    // the recording.
    if (cold && !dropCaches()) {
        std::printf("the page cache cannot be dropped here: no cold-cache runs\n");
        return 1;
    }

    // The folder and both recordings in it are deleted when drive returns, so it has to outlive
    // every run.
    QTemporaryDir dir;
    if (input.isEmpty()) {
        input = dir.filePath(QStringLiteral("day.edf"));
        Result written;
        if (!layerWrite(QFile::encodeName(input).constData(), &written)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
            return 1;
        }
        std::printf("wrote %s (24 h, %d channels, %d Hz) in %.0f ms\n", qPrintable(input), kBenchChannels,
                    kBenchRate, written.ms);
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString output = dir.filePath(QStringLiteral("out.edf"));
    std::printf("%d rounds, %s page cache; one channel as floats is %.1f MiB\n", rounds,
                cold ? "cold" : "warm", kWhole * 4.0 / 1048576.0);
    std::printf("%-17s %-7s %10s %10s %10s\n", "case", "side", "min ms", "median ms", "peak MiB");

    for (const Case &c : cases()) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(c.name)))
            continue;
        // Cold runs are about reads from disk. Writes do not fit that, and channel-after-write
        // depends on the very cache that --cold would empty.
        if (cold && (c.writes || c.afterWrite))
            continue;
        const QByteArray loadBefore = loadAverage();
        QList<double> ours, theirs, oursSystem, theirsSystem;
        long oursPeak = 0, theirsPeak = 0;
        double oursSum = 0.0, theirsSum = 0.0;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                // Round 0 runs ours then theirs, round 1 theirs then ours, and so on: the sum of
                // round and turn is even exactly when it is our side's go.
                const bool oursNow = (round + turn) % 2 == 0;
                const QString file = c.writes ? output : input;
                QStringList theirArguments = c.theirs;
                theirArguments.replaceInStrings(QStringLiteral("%in"), input);
                theirArguments.replaceInStrings(QStringLiteral("%out"), output);
                // Done before each side's run, not once per round; otherwise the second side would
                // find the pages the first one had just loaded.
                if (cold)
                    dropCaches();
                Result written;
                // Repeated for each side for the same reason, and needed because the output file
                // is removed after every run.
                if (c.afterWrite && !layerWrite(QFile::encodeName(output).constData(), &written)) {
                    std::fprintf(stderr, "%s: cannot write %s\n", c.name, qPrintable(output));
                    return 1;
                }
                Run run;
                const QString readFile = c.afterWrite ? output : file;
                const bool ok = oursNow ? start(self, {QStringLiteral("--run"), QLatin1String(c.name), readFile}, &run)
                                        : start(QStringLiteral(EDFLIB_BENCH_PATH), theirArguments, &run);
                // Frees the space and lets the next write start without an existing file. In cases
                // that never create the output there is nothing to remove, and the result is
                // ignored.
                QFile::remove(output);
                if (!ok) {
                    std::fprintf(stderr, "%s: the %s run failed\n", c.name, oursNow ? "our" : "their");
                    return 1;
                }
                (oursNow ? ours : theirs).append(run.ms);
                (oursNow ? oursSystem : theirsSystem).append(run.systemMs);
                long &peak = oursNow ? oursPeak : theirsPeak;
                // Memory is reported as the worst round, unlike the times, which are given as
                // minimum and median.
                peak = std::max(peak, run.peakKiB);
                (oursNow ? oursSum : theirsSum) = run.checksum;
            }
        }
        std::printf("%-17s %-7s %10.1f %10.1f %10.1f\n", c.name, "ours", *std::min_element(ours.begin(), ours.end()),
                    median(ours), oursPeak / 1024.0);
        std::printf("%-17s %-7s %10.1f %10.1f %10.1f\n", c.name, "EDFlib",
                    *std::min_element(theirs.begin(), theirs.end()), median(theirs), theirsPeak / 1024.0);
        // The ratio is their time divided by ours, so a value above 1 means our side is faster:
        // 300 ms against 200 ms prints as 1.50x.
        std::printf("%-17s speed ours/EDFlib: %.2fx by median, %.2fx by minimum; load %s -> %s\n", c.name,
                    median(theirs) / median(ours),
                    *std::min_element(theirs.begin(), theirs.end()) / *std::min_element(ours.begin(), ours.end()),
                    loadBefore.constData(), loadAverage().constData());
        std::printf("%-17s (%s)\n", "", c.what);
        if (!c.writes) {
            // Round by round: the rounds are alike, so each side's read can
            // be set beside the other's.
            int oursFaster = 0;
            // Index round refers to the same round in all four lists, since each side appends
            // exactly one value per round. A tie counts for our side.
            for (int round = 0; round < rounds; ++round) {
                oursFaster += ours[round] <= theirs[round] ? 1 : 0;
                std::printf("%-17s round %d: ours %.1f ms (system %.1f ms), EDFlib %.1f ms (system %.1f ms)\n", "",
                            round + 1, ours[round], oursSystem[round], theirs[round], theirsSystem[round]);
            }
            std::printf("%-17s ours at least as fast in %d of %d rounds; system time median ours %.1f ms, "
                        "EDFlib %.1f ms\n",
                        "", oursFaster, rounds, median(oursSystem), median(theirsSystem));
        }
        // The allowed gap is one millionth of their sum plus 0.001, the latter for sums near zero;
        // a sum of 5000 may differ by 0.006. A mismatch is only printed and does not change the
        // exit code.
        if (!c.writes && std::fabs(oursSum - theirsSum) > 1e-6 * std::fabs(theirsSum) + 1e-3)
            std::printf("%-17s checksums differ: %.6f against %.6f\n", "", oursSum, theirsSum);
        // Shows each finished case at once, even when stdout is a pipe or file and would otherwise
        // be buffered.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Tested before anything else, so a child started by drive performs its one measurement and
    // never begins rounds of its own.
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0)
        return runOne(argv[2], argv[3]);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    return drive(arguments);
}
