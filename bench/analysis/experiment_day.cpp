// Time and peak memory of opening a day-long ECG record as a record analysis,
// the way the records page does it: construct, read the settings (here the
// peaks are detected on the whole channel, after the record filters when the
// settings set any), then every derived value. Two steps, one process each,
// so that the peak memory belongs to the opening alone:
//
//   bench_experiment_day write <record.edf> [hours = 24] [rate = 250] [channels = 1]
//       the shared 30-minute ECG resampled to the rate and repeated to fill
//       the duration, written as the program writes its records; further
//       channels hold the same ECG from later starting points
//   taskset -c 3 bench_experiment_day open <record.edf> [filtered] [background]
//       with "filtered", the record's settings set HPF 0.5, LPF 40, BSF 50 Hz;
//       with "background", the opening the window uses (reloadInBackground:
//       the filtered copy and the detection on workers), which also reports
//       the longest time the event loop went unserved and, filtered, when
//       the detection channel was filtered (alone, beside the copy), when
//       the detection on it took its last step and when the copy was in
//       place: the opening ends with the later of the last two
//
// Target: the filtered background opening of a day of eight channels at
// 1000 Hz under 10 s on two cores of a quiet machine (taskset -c 0,1), and
// never over 15 s at a load of 10.
//
// The record's settings file is removed before each opening, so every run
// detects. Each opening prints a fingerprint of the peak times: equal
// fingerprints mean the same peaks to the last bit. run_day.sh runs the whole set on one core and prints medians.

#include "EDFDataProvider.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "ProcStatus.h"
#include "RecordBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int writeRecord(const QString &path, double hours, double rate, int channels)
{
    QFile raw(QStringLiteral(KAV_SHARED_DATA_DIR "/ecg/mitdb-100.i16"));
    if (!raw.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the shared ECG record must be readable\n");
        return 1;
    }
    const QByteArray bytes = raw.readAll();
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    QList<float> source;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        source.append(float(qint16(data[i] | (data[i + 1] << 8))));

    QList<QString> labels{QStringLiteral("ECG")};
    for (int c = 1; c < channels; ++c)
        labels.append(QStringLiteral("ECG%1").arg(c + 1));
    EDFWriter writer(path, labels, int(rate), {}, QList<double>(channels, 5000.0));
    if (!writer.isFileOpen()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    // One minute at a time; linear interpolation, the record starting again
    // after its end. The writer negates, as for every record of the program.
    const double sourceRate = 360.0;
    const qint64 count = qint64(hours * 3600.0 * rate);
    const qint64 block = qint64(60.0 * rate);
    const qsizetype period = source.size();
    for (qint64 first = 0; first < count; first += block) {
        QList<QList<float>> data(channels);
        for (int c = 0; c < channels; ++c) {
            // Channel c starts c minutes later in the source.
            const qint64 shift = qint64(c) * 60 * qint64(sourceRate);
            for (qint64 i = first; i < std::min(count, first + block); ++i) {
                const double position = double(i) * sourceRate / rate;
                const qint64 k = qint64(position) + shift;
                const double fraction = position - std::floor(position);
                const float a = source[k % period];
                const float b = source[(k + 1) % period];
                data[c].append(float(a + (b - a) * fraction));
            }
        }
        if (!writer.writeData(data)) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
    }
    return writer.close() ? 0 : 1;
}

int openRecord(const QString &path, bool filtered, bool background)
{
    if (!prepareRecordSettings(path, filtered))
        return 1;
    const long startKiB = procStatusKiB("VmHWM");
    QElapsedTimer total;
    total.start();
    Experiment experiment(path, false);
    const qint64 constructed = total.elapsed();
    if (!experiment.dataProvider()->isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    qint64 longestStall = 0;
    qint64 copied = -1;
    qint64 channelFiltered = -1;
    qint64 detected = -1;
    if (background) {
        QObject::connect(&experiment, &Experiment::filtersApplied, [&] { copied = total.elapsed(); });
        QObject::connect(experiment.dataProvider(), &EDFDataProvider::channelFiltered,
                         [&] { channelFiltered = total.elapsed(); });
        QObject::connect(&experiment, &Experiment::detectionProgress, [&] { detected = total.elapsed(); });
        // The window's view: how long the event loop waits between turns
        // while the record opens.
        QEventLoop loop;
        QObject::connect(&experiment, &Experiment::ready, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(1);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTurn.restart());
        });
        sinceTurn.start();
        experiment.reloadInBackground();
        longestStall = std::max(longestStall, sinceTurn.restart());
        turns.start();
        if (!experiment.isReady())
            loop.exec();
    } else {
        experiment.reload();
    }
    const qint64 reloaded = total.elapsed();
    experiment.recalculate(KavrolinthCommon::MS);
    const qint64 all = total.elapsed();

    std::printf("%.1f h at %.0f Hz, %d channel(s)%s%s: %lld R peaks, %lld accepted intervals, "
                "%lld indicator rows\n"
                "  construct %.2f s, read + filter + detect %.2f s, indicators %.3f s, total %.2f s\n"
                "  peak resident %ld MiB (%ld MiB before opening)\n",
                experiment.dataProvider()->getDurationSeconds() / 3600.0,
                double(experiment.dataProvider()->getSamplingRate()),
                experiment.dataProvider()->getChannelCount(), filtered ? ", filtered" : "",
                background ? ", in the background" : "",
                static_cast<long long>(experiment.peaks.size()),
                static_cast<long long>(experiment.rrValid.size()),
                static_cast<long long>(experiment.calcResults.size()), constructed / 1000.0,
                (reloaded - constructed) / 1000.0, (all - reloaded) / 1000.0, all / 1000.0,
                procStatusKiB("VmHWM") / 1024, startKiB / 1024);
    if (background)
        std::printf("  longest wait of the event loop %lld ms\n", static_cast<long long>(longestStall));
    if (channelFiltered >= 0)
        std::printf("  detection channel filtered after %.2f s\n", channelFiltered / 1000.0);
    if (detected >= 0)
        std::printf("  detection's last step after %.2f s\n", detected / 1000.0);
    if (copied >= 0)
        std::printf("  filtered copy in place after %.2f s\n", copied / 1000.0);
    // Equal fingerprints of two builds: the same peaks to the last bit.
    quint64 fingerprint = 14695981039346656037ULL;
    for (double time : std::as_const(experiment.peaks)) {
        quint64 bits = 0;
        std::memcpy(&bits, &time, sizeof bits);
        fingerprint = (fingerprint ^ bits) * 1099511628211ULL;
    }
    std::printf("  peaks fingerprint %016llx\n", static_cast<unsigned long long>(fingerprint));
    return experiment.peaks.isEmpty() ? 2 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("write")) {
        const double hours = argc > 3 ? std::atof(argv[3]) : 24.0;
        const double rate = argc > 4 ? std::atof(argv[4]) : 250.0;
        const int channels = argc > 5 ? std::atoi(argv[5]) : 1;
        if (hours > 0.0 && rate >= 1.0 && channels >= 1 && channels <= 64)
            return writeRecord(path, hours, rate, channels);
    } else if (mode == QLatin1String("open")) {
        bool filtered = false;
        bool background = false;
        for (int i = 3; i < argc; ++i) {
            filtered = filtered || QByteArray(argv[i]) == "filtered";
            background = background || QByteArray(argv[i]) == "background";
        }
        return openRecord(path, filtered, background);
    }
    std::fprintf(stderr,
                 "usage: %s write <record.edf> [hours] [rate] [channels] | open <record.edf> "
                 "[filtered] [background]\n",
                 argv[0]);
    return 1;
}
