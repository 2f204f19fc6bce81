// Start-up as the user sees it: the built program started on a virtual X
// display (1920x1080, no window manager) with an empty temporary HOME each
// run, as a first start after installing, from the moment it is started to
// its main window mapped and to that window first showing painted content.
// Then the window is closed as a user would and the next run starts. Prints
// every run, the medians, the resident memory with the window shown and the
// machine's load.
//
//   bench_startup [runs] [program]      (default 9 runs of the built program)
//
// Give another build's program to compare two versions in the same minutes.
#include "ProgramOnDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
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
    std::printf("%s\nload before: %s\n", qPrintable(program), ProgramOnDisplay::machineLoad().constData());
    std::printf("%-6s %12s %12s\n", "run", "mapped (ms)", "painted (ms)");
    std::vector<double> mapped, painted;
    long memory = -1;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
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
            std::printf("%-6d %12.1f %12.1f\n", run + 1, shown.mapped - start, shown.painted - start);
        } else {
            std::printf("%-6d %12s %12s\n", run + 1, "-", "-");
        }
        if (shown.window)
            display.close(shown.window);
        if (!process.waitForFinished(30000)) {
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
    return 0;
}
