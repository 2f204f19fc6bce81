// Time of building the records tree of a large records folder, of the
// refresh that follows a rename and of a refresh with nothing changed, as
// the records page does them; the window waits for each whole. Summaries
// (subject, comment, segments) the tree reads on a worker follow the rows:
// the time until the last is shown, and the window thread's work in showing
// them, are measured apart:
//
//   QT_QPA_PLATFORM=offscreen bench_records_tree [records = 500] [runs = 5] [hours = 24]
//
// The folder holds the records in ten sub-folders: each an hour of one ECG
// channel at 250 Hz written as the program writes its records (hard links of
// one file, since the tree never reads the signal), with a ".log" and a
// settings file of its own, as an analysed record has: its subject, its R
// peaks of `hours` (75 a minute: a day is some 108 000 peaks, 1 MB of the
// file) and three segments after them, where the analysis writes them.
// The files are written before the first build, so their pages are in
// memory; the first build reads each (on the worker), the steps after it
// only those that changed, each step once the summaries of the one before
// are all shown. Prints the median and the range of each step in
// milliseconds, and of the window thread's own work in it; for the shown
// summaries, the time from the start of the build and the window thread's
// work after it.

#include "EDFWriter.h"
#include "PeakTimesText.h"
#include "RecordGroup.h"
#include "RecordSummary.h"
#include "RecordsTableWidget.h"
#include "Segment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <time.h>
#include <unistd.h>

namespace {

bool writeHour(const QString &path)
{
    EDFWriter writer(path, QList<QString>{QStringLiteral("ECG")}, 250, {}, {5000.0});
    if (!writer.isFileOpen())
        return false;
    QList<float> minute(250 * 60);
    for (int m = 0; m < 60; ++m) {
        for (int i = 0; i < minute.size(); ++i)
            minute[i] = float(500.0 * std::sin(i * 0.03));
        if (!writer.writeData(QList<QList<float>>{minute}))
            return false;
    }
    return writer.close();
}

// The stored text of peaks over `hours` (75 a minute, whole milliseconds).
QString peakText(double hours)
{
    QList<double> peaks;
    for (double t = 400.0; t < hours * 3600.0 * 1000.0; t += 800.0)
        peaks.append(t + std::fmod(t * 7.0, 40.0));
    return PeakTimesText::format(peaks);
}

// The settings file of an analysed record, in the order the analysis writes
// its settings: the subject first, the peaks, then the segments.
bool writeSettings(const QString &edfPath, int index, const QString &peaks)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                 "<PatientName>Subject %3</PatientName>\n<PatientComment>rest</PatientComment>\n"
                                 "<RRData>%1</RRData>\n<SegmentsData>%2</SegmentsData>\n</Experiment>\n")
                      .arg(peaks,
                           Segment::listToText({{QStringLiteral("Rest"), 0},
                                                {QStringLiteral("Load"), 1500},
                                                {QStringLiteral("Recovery"), 3000}})
                               .toHtmlEscaped(),
                           QString::number(index));
    QFile file(edfPath + QStringLiteral(".settings"));
    return file.open(QIODevice::WriteOnly) && file.write(xml.toUtf8()) > 0;
}

struct Figures
{
    double median = 0;
    double low = 0;
    double high = 0;
};

// The calling thread's processor time.
qint64 threadWorkNs()
{
    timespec time {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

Figures figures(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.at(values.size() / 2), values.first(), values.last()};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const double hours = argc > 3 ? std::max(0.0, std::atof(argv[3])) : 24.0;

    QTemporaryDir dir;
    const QString signal = dir.filePath(QStringLiteral("signal.edf"));
    if (!dir.isValid() || !writeHour(signal)) {
        std::fprintf(stderr, "cannot write the record\n");
        return 1;
    }
    const QString root = dir.filePath(QStringLiteral("Records"));
    const QString peaks = peakText(hours);
    for (int i = 0; i < records; ++i) {
        const QString folder = root + QStringLiteral("/group %1").arg(i % 10);
        QDir().mkpath(folder);
        const QString edf = folder + QStringLiteral("/2024.03.%1-10.00.00.000.edf").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(signal).constData(), QFile::encodeName(edf).constData()) != 0
            || !writeSettings(edf, i, peaks)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(edf));
            return 1;
        }
        QFile log(edf.left(edf.size() - 4) + QStringLiteral(".log"));
        log.open(QIODevice::WriteOnly);
    }

    // Records are older than the last seconds, whose files a refresh reads
    // again whatever it read of them before.
    QThread::sleep(3);

    // The window's thread waits for each step whole: its time, and the
    // thread's own work in it (the rest is waiting for a core on a busy
    // machine, or for the disk).
    struct Step
    {
        QList<double> wall;
        QList<double> work;
    };
    // Until every row shows its summary, the window taking the summaries as
    // they come; its own work in that, counted from the end of the build.
    const auto awaitSummaries = [](Step &step, RecordsTableWidget &table, const QElapsedTimer &sinceBuild) {
        const qint64 workBefore = threadWorkNs();
        while (table.summariesPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        step.wall.append(sinceBuild.nsecsElapsed() / 1e6);
        step.work.append((threadWorkNs() - workBefore) / 1e6);
    };
    const auto measure = [](Step &step, const std::function<void()> &run) {
        QElapsedTimer timer;
        const qint64 workBefore = threadWorkNs();
        timer.start();
        run();
        step.wall.append(timer.nsecsElapsed() / 1e6);
        step.work.append((threadWorkNs() - workBefore) / 1e6);
        // What the rows posted, as the window's event loop takes it between two refreshes.
        QCoreApplication::processEvents();
    };
    Step first;
    Step firstShown;
    Step builds;
    Step buildsShown;
    Step refreshes;
    Step unchanged;
    for (int run = 0; run < runs; ++run) {
        RecordsTableWidget table;
        QElapsedTimer sinceBuild;
        sinceBuild.start();
        measure(run == 0 ? first : builds, [&] { table.setRecordsFolder(root); });
        awaitSummaries(run == 0 ? firstShown : buildsShown, table, sinceBuild);

        const QString from = root + QStringLiteral("/group 0/2024.03.0000-10.00.00.000.edf");
        const QString base = run % 2 == 0 ? QStringLiteral("renamed") : QStringLiteral("2024.03.0000-10.00.00.000");
        const QString current = run % 2 == 0 ? from : root + QStringLiteral("/group 0/renamed.edf");
        QString error;
        bool renamed = false;
        measure(refreshes, [&] {
            renamed = RecordGroup(current).renameTo(base, &error);
            table.refresh();
        });
        if (!renamed) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        measure(unchanged, [&] { table.refresh(); });
    }
    std::printf("records: %d, each with %g h of stored peaks (%lld bytes), runs: %d\n", records, hours,
                static_cast<long long>(peaks.size()), runs);
    const auto print = [](const char *name, const Step &step) {
        if (step.wall.isEmpty())
            return;
        const Figures wall = figures(step.wall);
        const Figures work = figures(step.work);
        std::printf("%-26s median %6.1f ms (%.1f to %.1f), own work %6.1f ms (%.1f to %.1f)\n", name, wall.median,
                    wall.low, wall.high, work.median, work.low, work.high);
    };
    print("first build (files unread)", first);
    print("  all summaries shown", firstShown);
    print("tree build", builds);
    print("  all summaries shown", buildsShown);
    print("rename and refresh", refreshes);
    print("refresh, nothing changed", unchanged);
    return 0;
}
