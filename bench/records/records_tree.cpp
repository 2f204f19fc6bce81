// The records tree of a large records folder, in two ways.
//
// The tree alone, never shown: the time of its build, of the refresh that
// follows a rename and of a refresh with nothing changed, as the records
// page does them; the window waits for each whole. Summaries (subject,
// comment, segments) the tree reads on a worker follow the rows: the time
// until the last is shown, and the window thread's work in showing them,
// are measured apart:
//
//   QT_QPA_PLATFORM=offscreen bench_records_tree [records = 500] [runs = 5] [hours = 24]
//
// The records page as the user meets it, shown in its window with the
// application's fonts and style sheets: the longest wait of the window's
// thread (the longest time between two turns of its event loop) while the
// page is made and first painted over a records folder not read before
// (each run is a program of its own, as a start of the program is), while
// the summaries arrive, while every folder is expanded, and in a refresh
// with nothing changed, each until the tree has painted what it shows, and
// as the window is closed, until the page is gone. With
// a comment size the first record's settings file holds a comment of that
// many megabytes (lines of text, as one pasted from a document):
//
//   QT_QPA_PLATFORM=offscreen bench_records_tree shown [records = 2000] [runs = 3] [comment MB = 0]
//
// One run of it by hand (under a profiler, say) over a data folder written
// before:
//
//   bench_records_tree write <data folder> [records = 2000] [comment MB = 0]
//   QT_QPA_PLATFORM=offscreen bench_records_tree shown-run <data folder>
//
// The folder holds the records in ten sub-folders: each an hour of one ECG
// channel at 250 Hz written as the program writes its records (hard links of
// one file, since the tree never reads the signal), with a ".log" and a
// settings file of its own, as an analysed record has: its subject, its R
// peaks of `hours` (75 a minute: a day is some 108 000 peaks, 1 MB of the
// file; a day in the shown page) and three segments after them, where the
// analysis writes them.
// The files are written before the first build, so their pages are in
// memory; the first build reads each (on the worker), the steps after it
// only those that changed, each step once the summaries of the one before
// are all shown. Prints the median and the range of each step in
// milliseconds, and of the window thread's own work in it; for the shown
// summaries, the time from the start of the build and the window thread's
// work after it. The machine's load average is printed with the figures.

#include "EDFWriter.h"
#include "DravisoneModel.h"
#include "PageKavrolinthViewRecord.h"
#include "PeakTimesText.h"
#include "ProcStatus.h"
#include "RecordBench.h"
#include "RecordGroup.h"
#include "RecordSummary.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "Segment.h"
#include "StyleHelper.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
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

// A comment of about `megabytes`, lines of text as pasted from a document;
// "rest" for none.
QByteArray commentText(double megabytes)
{
    if (megabytes <= 0)
        return QByteArrayLiteral("rest");
    const QByteArray line = QByteArrayLiteral(
        "The subject rested for ten minutes, then walked on the treadmill at 4 km/h; no complaints.\n");
    QByteArray text;
    const qsizetype size = qsizetype(megabytes * 1024 * 1024);
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
}

// The settings file of an analysed record, in the order the analysis writes
// its settings: the subject first, the peaks, then the segments.
bool writeSettings(const QString &edfPath, int index, const QString &peaks, const QByteArray &comment = "rest")
{
    const QString segments = Segment::listToText({{QStringLiteral("Rest"), 0},
                                                   {QStringLiteral("Load"), 1500},
                                                   {QStringLiteral("Recovery"), 3000}})
                                 .toHtmlEscaped();
    QByteArray xml = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n<PatientName>Subject ")
                     + QByteArray::number(index) + "</PatientName>\n<PatientComment>";
    xml += comment;
    xml += "</PatientComment>\n<RRData>" + peaks.toUtf8() + "</RRData>\n<SegmentsData>" + segments.toUtf8()
           + "</SegmentsData>\n</Experiment>\n";
    QFile file(edfPath + QStringLiteral(".settings"));
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

// `records` analysed records in ten folders under root, each an hour of
// signal (hard links of one file) with a ".log" and its settings file; the
// first of them with a comment of `commentMB` megabytes. Their ".edf" paths.
QStringList writeRecords(const QString &root, const QString &signal, int records, double hours, double commentMB)
{
    const QString peaks = peakText(hours);
    QStringList paths;
    for (int i = 0; i < records; ++i) {
        const QString folder = root + QStringLiteral("/group %1").arg(i % 10);
        QDir().mkpath(folder);
        const QString edf = folder + QStringLiteral("/2024.03.%1-10.00.00.000.edf").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(signal).constData(), QFile::encodeName(edf).constData()) != 0
            || !writeSettings(edf, i, peaks, commentText(i == 0 ? commentMB : 0))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(edf));
            return {};
        }
        QFile log(edf.left(edf.size() - 4) + QStringLiteral(".log"));
        log.open(QIODevice::WriteOnly);
        paths.append(edf);
    }
    return paths;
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

int treeAlone(int argc, char **argv)
{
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
    if (writeRecords(root, signal, records, hours, 0).isEmpty())
        return 1;
    const qsizetype peakBytes = peakText(hours).size();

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
    std::printf("records: %d, each with %g h of stored peaks (%lld bytes), runs: %d, load average %.1f\n", records,
                hours, static_cast<long long>(peakBytes), runs, procLoadAverage());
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

namespace {

// Counts the paints of a widget.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Phase
{
    qint64 longestWait = 0; // ms between two turns of the event loop
    qint64 took = 0;        // ms until the tree painted what the step left
    qint64 longestWork = 0; // ms of the thread's own work between two turns
};

// Settling after a step: the columns' fit and the paints it schedules. The
// first build's step ends with its first paint, and the summaries' arrival
// goes on from there.
constexpr qint64 kSettleMs = 300;

// One start of the program over the data folder: the records page made and
// shown, its summaries arriving, every folder expanded, a refresh. Prints
// the longest wait and the duration of each.
int shownRun(const QString &dataFolder)
{
    if (!recordstest::useApplicationLook()) {
        std::fprintf(stderr, "cannot load the application's look\n");
        return 1;
    }
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    useApplicationSettingsIn(dataFolder);
    DravisoneModel model(dataFolder);

    // The longest time between two turns, and apart from it the thread's own
    // work between two turns: the rest of a wait is waiting for a core.
    qint64 longest = 0;
    qint64 longestWorkNs = 0;
    qint64 workAtTurn = threadWorkNs();
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    const auto turn = [&] {
        longest = std::max(longest, sinceTurn.restart());
        const qint64 work = threadWorkNs();
        longestWorkNs = std::max(longestWorkNs, work - workAtTurn);
        workAtTurn = work;
    };
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, turn);
    turns.start();
    // A step's figures start afresh.
    const auto startStep = [&] {
        longest = 0;
        longestWorkNs = 0;
        sinceTurn.restart();
        workAtTurn = threadWorkNs();
    };

    std::unique_ptr<PageKavrolinthViewRecord> page;
    std::unique_ptr<PaintCount> painted;
    // The step's own calls count in the first wait; then the loop runs until
    // the step is done and the tree has painted after that.
    const auto phase = [&](const std::function<void()> &start, const std::function<bool()> &done, qint64 settleMs) {
        QElapsedTimer took;
        took.start();
        startStep();
        start();
        int paintsAtDone = -1;
        qint64 paintedAt = -1;
        while (paintedAt < 0 || took.elapsed() < paintedAt + settleMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!painted || !page)
                continue;
            if (paintsAtDone < 0 && done()) {
                paintsAtDone = painted->paints;
                page->recordsTable()->tree->viewport()->update();
            }
            if (paintsAtDone >= 0 && paintedAt < 0 && painted->paints > paintsAtDone)
                paintedAt = took.elapsed();
        }
        turn();
        return Phase{longest, paintedAt, longestWorkNs / 1000000};
    };
    const auto summariesShown = [&] { return !page->recordsTable()->summariesPending(); };

    const Phase build = phase(
        [&] {
            page = std::make_unique<PageKavrolinthViewRecord>(&model);
            painted = std::make_unique<PaintCount>(page->recordsTable()->tree->viewport());
            page->resize(1600, 900);
            page->show();
        },
        [&] { return painted->paints > 0; }, 0);
    const Phase summaries = phase([] {}, summariesShown, kSettleMs);
    const Phase expand = phase([&] { page->recordsTable()->tree->expandAll(); }, [] { return true; }, kSettleMs);
    auto *refreshButton = page->recordsTable()->findChild<QPushButton *>(QStringLiteral("refreshRecordsButton"));
    const Phase refresh = phase([&] { refreshButton->click(); }, summariesShown, kSettleMs);
    // The window closed as its close button closes it, and the page taken
    // down: the wait until the program could end.
    Phase closed;
    {
        QElapsedTimer took;
        took.start();
        startStep();
        painted.reset();
        QTimer::singleShot(0, page.get(), [&] {
            page->close();
            page.reset();
            closed.took = took.elapsed();
        });
        while (page || took.elapsed() < closed.took + kSettleMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        turn();
        closed.longestWait = longest;
        closed.longestWork = longestWorkNs / 1000000;
    }
    std::printf("RESULT");
    for (const Phase &step : {build, summaries, expand, refresh, closed})
        std::printf(" %lld %lld %lld", static_cast<long long>(step.longestWait), static_cast<long long>(step.took),
                    static_cast<long long>(step.longestWork));
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

// A data folder with `records` analysed records in its Records folder.
int writeDataFolder(int argc, char **argv)
{
    const QString dataFolder = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    const int records = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2000;
    const double commentMB = argc > 4 ? std::max(0.0, std::atof(argv[4])) : 0.0;
    const QString signal = dataFolder + QStringLiteral("signal.edf");
    if (!QDir().mkpath(dataFolder) || !writeHour(signal)) {
        std::fprintf(stderr, "cannot write the record\n");
        return 1;
    }
    return writeRecords(dataFolder + QStringLiteral("Records"), signal, records, 24, commentMB).isEmpty() ? 1 : 0;
}

int shownPage(int argc, char **argv)
{
    const int records = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const double commentMB = argc > 4 ? std::max(0.0, std::atof(argv[4])) : 0.0;
    QTemporaryDir dir;
    const QString signal = dir.filePath(QStringLiteral("signal.edf"));
    if (!dir.isValid() || !writeHour(signal)) {
        std::fprintf(stderr, "cannot write the record\n");
        return 1;
    }
    const QString dataFolder = dir.filePath(QStringLiteral("data/"));
    if (writeRecords(dataFolder + QStringLiteral("Records"), signal, records, 24, commentMB).isEmpty())
        return 1;
    // Records are older than the last seconds, whose files a refresh reads
    // again whatever it read of them before.
    QThread::sleep(3);

    // The same page over an empty records folder: what the page itself
    // costs, without a record.
    const QString emptyFolder = dir.filePath(QStringLiteral("empty/"));
    if (!QDir().mkpath(emptyFolder + QStringLiteral("Records"))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(emptyFolder));
        return 1;
    }

    const double loadBefore = procLoadAverage();
    constexpr int kPhases = 5;
    constexpr int kFigures = 3;
    std::array<QList<double>, kPhases> waits;
    std::array<QList<double>, kPhases> tooks;
    std::array<QList<double>, kPhases> works;
    QList<double> emptyWaits;
    QList<double> emptyTooks;
    QList<double> emptyWorks;
    const auto runChild = [&argv](const QString &folder, long long (&v)[kFigures * kPhases]) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("shown-run"), folder});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return false;
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("RESULT ");
        if (at < 0)
            return false;
        const QList<QByteArray> fields = out.mid(at + 7).split('\n').value(0).split(' ');
        if (fields.size() != kFigures * kPhases)
            return false;
        for (int i = 0; i < fields.size(); ++i)
            v[i] = fields.at(i).toLongLong();
        return true;
    };
    for (int run = 0; run < runs; ++run) {
        long long v[kFigures * kPhases] = {};
        if (!runChild(dataFolder, v)) {
            std::fprintf(stderr, "run %d failed\n", run);
            return 1;
        }
        for (int i = 0; i < kPhases; ++i) {
            waits[i].append(double(v[kFigures * i]));
            tooks[i].append(double(v[kFigures * i + 1]));
            works[i].append(double(v[kFigures * i + 2]));
        }
        if (!runChild(emptyFolder, v)) {
            std::fprintf(stderr, "run %d over no records failed\n", run);
            return 1;
        }
        emptyWaits.append(double(v[0]));
        emptyTooks.append(double(v[1]));
        emptyWorks.append(double(v[2]));
    }
    std::printf("shown records page: %d records with a day of stored peaks each%s, runs: %d, load average %.1f "
                "before, %.1f after\n",
                records, commentMB > 0 ? qPrintable(QStringLiteral(", the first with a %1 MB comment").arg(commentMB)) : "",
                runs, loadBefore, procLoadAverage());
    const char *names[kPhases] = {"page made and shown", "summaries' arrival", "every folder expanded",
                                  "refresh, nothing changed", "window closed"};
    const auto print = [](const char *name, const QList<double> &waits, const QList<double> &works,
                          const QList<double> &tooks) {
        const Figures wait = figures(waits);
        const Figures work = figures(works);
        const Figures took = figures(tooks);
        std::printf("%-26s longest wait median %4.0f ms (%.0f to %.0f), longest own work %4.0f ms (%.0f to %.0f), "
                    "done after %5.0f ms (%.0f to %.0f)\n",
                    name, wait.median, wait.low, wait.high, work.median, work.low, work.high, took.median, took.low,
                    took.high);
    };
    for (int i = 0; i < kPhases; ++i) {
        print(names[i], waits[i], works[i], tooks[i]);
        if (i == 0)
            print("  the same, no records", emptyWaits, emptyWorks, emptyTooks);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "shown-run")
        return shownRun(QString::fromLocal8Bit(argv[2]));
    if (argc > 1 && QByteArray(argv[1]) == "shown")
        return shownPage(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "write")
        return writeDataFolder(argc, argv);
    return treeAlone(argc, argv);
}
