// Start-up and end as the user sees them: the built program started on a
// virtual X display (1920x1080, no window manager) with an empty temporary
// HOME each run, as a first start after installing, from the moment it is
// started to its main window mapped and to that window first showing painted
// content. Then, the program left idle for two seconds, the window is closed
// as a user would, and the end is timed from the close: to the window gone
// (the loop's answer), to the end of main() (the teardown of the window, its
// pages, the model and the hub, with the waits for settings saves: the
// running program's marker goes last in main), and to the process's end
// (the libraries' teardown, the waits for threads, the exit). Prints every run, the medians,
// the resident memory with the window shown and the machine's load.
//
//   bench_startup [runs] [program] [load=N] [comment=MB] [settings=FILE] [idle=MS]
//
// 9 runs of the built program by default. Give another build's program to
// compare two versions in the same minutes; load=N keeps N threads of this
// benchmark busy meanwhile, for the figures of a loaded machine (the load
// average reaches about N plus what the machine runs besides). comment=MB
// puts a record in the records folder whose settings file holds a comment
// of MB megabytes (lines of a document pasted whole), which the records
// tree reads from the start on; settings=FILE puts the record there with a
// copy of FILE as its settings file instead (a file received from others:
// one with a document type, say); idle=MS closes the window that long after
// it painted (2000 by default; 0 closes it while such a file is read).
// The resident memory is then also taken as the window closes, and the
// program's peak (VmHWM) before it.
#include "BusyThreads.h"
#include "ProgramOnDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

long residentKiB(qint64 pid, const char *field = "VmRSS:")
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The program idles this long after its window painted, before the close.
constexpr int kIdleMs = 2000;

// A setting "key=value" of the command line, as a number; fallback without it.
double setting(int argc, char **argv, const char *key, double fallback)
{
    const size_t length = std::strlen(key);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], key, length) == 0 && argv[i][length] == '=')
            return std::atof(argv[i] + length + 1);
    }
    return fallback;
}

QString recordsFolder(const QString &home)
{
    return home + QStringLiteral("/Documents/Stelmarquin/Kavrolinth/Records/");
}

// A record of the shared data in the records folder of the data folder
// under home; its settings file is left to the caller.
bool copyRecord(const QString &home)
{
    const QString records = recordsFolder(home);
    return QDir().mkpath(records)
           && QFile::copy(QStringLiteral(KAV_SHARED_DATA_DIR) + QStringLiteral("/ecg/mitdb-100.edf"),
                          records + QStringLiteral("noted.edf"));
}

// The record, with a comment of `megabytes` in its settings file.
bool writeRecordWithComment(const QString &home, double megabytes)
{
    if (!copyRecord(home))
        return false;
    QFile settings(recordsFolder(home) + QStringLiteral("noted.edf.settings"));
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n<PatientName>Subject</PatientName>\n"
                   "<PatientComment>");
    QByteArray lines;
    for (int line = 1; lines.size() < 1024 * 1024; ++line)
        lines += "line " + QByteArray::number(line) + " of a document pasted into the comment, as it comes\n";
    for (qint64 written = 0; written < qint64(megabytes * 1024 * 1024); written += lines.size()) {
        if (settings.write(lines) != lines.size())
            return false;
    }
    settings.write("</PatientComment>\n<SegmentsData>Segment 1:0</SegmentsData>\n</Experiment>\n");
    return settings.flush();
}

} // namespace

int main(int argc, char **argv)
{
    ProgramOnDisplay::runOnOwnDisplay(argc, argv);
    QCoreApplication application(argc, argv);
    const QString program = ProgramOnDisplay::programFrom(argc, argv);
    const int runs = ProgramOnDisplay::runsFrom(argc, argv, 9);
    ProgramOnDisplay display;
    if (!display.isOpen()) {
        std::printf("no X display\n");
        return 1;
    }
    const int load = BusyThreads::countFrom(argc, argv);
    const double commentMB = setting(argc, argv, "comment", 0);
    QString settingsFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "settings=", 9) == 0)
            settingsFile = QString::fromLocal8Bit(argv[i] + 9);
    }
    const bool record = commentMB > 0 || !settingsFile.isEmpty();
    const int idleMs = int(setting(argc, argv, "idle", kIdleMs));
    const BusyThreads busy(load);
    if (load > 0)
        QThread::sleep(5); // the load average takes it up
    std::printf("%s\nbusy threads: %d\nload before: %s\n", qPrintable(program), load,
                ProgramOnDisplay::machineLoad().constData());
    if (!settingsFile.isEmpty())
        std::printf("a record with the settings file %s; the close %d ms after the window painted\n",
                    qPrintable(settingsFile), idleMs);
    else if (commentMB > 0)
        std::printf("a record with a comment of %.0f MB; the close %d ms after the window painted\n", commentMB, idleMs);
    std::printf("%-6s %12s %12s %12s %12s %12s\n", "run", "mapped (ms)", "painted (ms)", "gone (ms)", "main (ms)",
                "ended (ms)");
    std::vector<double> mapped, painted, gone, mainEnded, ended;
    long memory = -1;
    long memoryAtClose = -1;
    long peakAtClose = -1;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        const bool written = !settingsFile.isEmpty()
                                 ? copyRecord(home.path())
                                       && QFile::copy(settingsFile,
                                                      recordsFolder(home.path()) + QStringLiteral("noted.edf.settings"))
                                 : commentMB <= 0 || writeRecordWithComment(home.path(), commentMB);
        if (!written) {
            std::printf("cannot write the record\n");
            return 1;
        }
        const QProcessEnvironment environment = ProgramOnDisplay::environmentWithHome(home.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        const double start = ProgramOnDisplay::now();
        process.start(program, {});
        const ProgramOnDisplay::Shown shown = display.waitForMainWindow(
            start + 60000, 0, [&process] { return !process.waitForFinished(0); });
        if (shown.painted >= 0) {
            memory = residentKiB(process.processId());
            mapped.push_back(shown.mapped - start);
            painted.push_back(shown.painted - start);
        }
        // The end of an idle program: from the close to the window gone and
        // to the process's end.
        double windowGone = -1, mainReturned = -1, processEnded = -1;
        const QString marker = home.path() + QStringLiteral("/Documents/Stelmarquin/Kavrolinth/.running");
        if (shown.window) {
            QThread::msleep(idleMs);
            memoryAtClose = std::max(memoryAtClose, residentKiB(process.processId()));
            peakAtClose = std::max(peakAtClose, residentKiB(process.processId(), "VmHWM:"));
            const double closing = ProgramOnDisplay::now();
            display.close(shown.window);
            while (ProgramOnDisplay::now() < closing + 30000) {
                if (windowGone < 0 && !display.isMainWindow(shown.window))
                    windowGone = ProgramOnDisplay::now() - closing;
                if (mainReturned < 0 && !QFile::exists(marker))
                    mainReturned = ProgramOnDisplay::now() - closing;
                if (process.waitForFinished(1)) {
                    processEnded = ProgramOnDisplay::now() - closing;
                    break;
                }
            }
            if (windowGone < 0)
                windowGone = processEnded;
            if (mainReturned < 0)
                mainReturned = processEnded;
        }
        if (processEnded >= 0) {
            gone.push_back(windowGone);
            mainEnded.push_back(mainReturned);
            ended.push_back(processEnded);
        }
        const auto column = [](double value) { return value >= 0 ? QByteArray::number(value, 'f', 1) : QByteArray("-"); };
        std::printf("%-6d %12s %12s %12s %12s %12s\n", run + 1,
                    column(shown.painted >= 0 ? shown.mapped - start : -1).constData(),
                    column(shown.painted >= 0 ? shown.painted - start : -1).constData(), column(windowGone).constData(),
                    column(mainReturned).constData(), column(processEnded).constData());
        std::fflush(stdout);
        if (processEnded < 0) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    std::printf("load after: %s\n", ProgramOnDisplay::machineLoad().constData());
    if (painted.empty())
        return 1;
    std::printf("median start to main window mapped: %.1f ms\n", ProgramOnDisplay::median(mapped));
    std::printf("median start to main window painted: %.1f ms (%zu runs; target under 1000 ms)\n", ProgramOnDisplay::median(painted),
                painted.size());
    std::printf("resident memory with the window shown: %.1f MiB\n", memory / 1024.0);
    if (record) {
        std::printf("resident memory as the window closed, the most of the runs: %.1f MiB\n", memoryAtClose / 1024.0);
        std::printf("peak resident memory before the close, the most of the runs: %.1f MiB\n", peakAtClose / 1024.0);
    }
    if (!ended.empty()) {
        std::printf("median close to main window gone: %.1f ms\n", ProgramOnDisplay::median(gone));
        std::printf("median close to the end of main(): %.1f ms\n", ProgramOnDisplay::median(mainEnded));
        std::printf("median close to the process's end: %.1f ms (%zu runs; target under 1000 ms)\n",
                    ProgramOnDisplay::median(ended), ended.size());
    }
    return 0;
}
