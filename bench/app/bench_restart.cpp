// Restart after a language change as the user sees it, on a virtual X
// display (1920x1080, no window manager): the built program runs with its
// main window shown; then, as the language question's OK does, the other
// language is stored, a new copy is started and the running one is closed.
// The new copy waits in its sibling check until the old one has ended, as
// the program does. Measured from that moment to the new main window mapped
// and painted, and, over the whole screen, the longest time it showed
// nothing but black in between. Each run has an empty temporary HOME.
// Prints every run, the medians and the machine's load.
//
//   bench_restart [runs] [program]      (default 9 runs of the built program)
//
// The old window goes at once here, where OK keeps it up while the old copy
// tears down: the black figure is the longer one of the two.
#include "ProgramOnDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The settings of a user who has run the program in English before.
bool storeEnglish(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    QFile file(dataFolder + QStringLiteral("/Settings.xml"));
    const QByteArray text = "<?xml version=\"1.0\"?>\n<DravisoneSettings>\n<Language>en_US</Language>\n"
                            "</DravisoneSettings>\n";
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// What the settings page stores when the user picks Russian.
bool storeRussian(const QString &dataFolder)
{
    const QString settingsPath = dataFolder + QStringLiteral("/Settings.xml");
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    file.close();
    const qsizetype open = text.indexOf("<Language>");
    const qsizetype close = text.indexOf("</Language>");
    if (open < 0 || close < open)
        return false;
    text.replace(open, close - open, "<Language>ru_RU");
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

void end(QProcess &process)
{
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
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
    std::printf("%-6s %12s %12s %12s\n", "run", "mapped (ms)", "painted (ms)", "black (ms)");
    std::vector<double> mapped, painted, black;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        const QProcessEnvironment environment = ProgramOnDisplay::environmentWithHome(home.path());
        const auto started = [&environment, &program] {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setStandardErrorFile(QProcess::nullDevice());
            process->start(program, {});
            return process;
        };
        const QString dataFolder = home.path() + QStringLiteral("/Documents/Stelmarquin/Kavrolinth");
        if (!storeEnglish(dataFolder)) {
            std::printf("cannot write the settings in %s\n", qPrintable(dataFolder));
            return 1;
        }
        std::unique_ptr<QProcess> old = started();
        const ProgramOnDisplay::Shown before = display.waitForMainWindow(
            ProgramOnDisplay::now() + 60000, 0, [&old] { return !old->waitForFinished(0); });
        if (before.painted < 0
            || !storeRussian(dataFolder)) {
            std::printf("%-6d the first copy did not show its window or store its settings\n", run + 1);
            display.close(before.window);
            end(*old);
            continue;
        }
        const double start = ProgramOnDisplay::now();
        std::unique_ptr<QProcess> fresh = started();
        display.close(before.window);
        double longestBlack = 0;
        const ProgramOnDisplay::Shown after = display.waitWatchingScreen(
            start + 60000, before.window, &longestBlack, [&old, &fresh] {
                // Reaped as soon as it ends, as a desktop reaps the programs
                // it starts: the new copy waits while it sees the old one.
                old->waitForFinished(0);
                return !fresh->waitForFinished(0);
            });
        end(*old);
        if (after.painted >= 0) {
            mapped.push_back(after.mapped - start);
            painted.push_back(after.painted - start);
            black.push_back(longestBlack);
            std::printf("%-6d %12.1f %12.1f %12.1f\n", run + 1, after.mapped - start, after.painted - start,
                        longestBlack);
        } else {
            std::printf("%-6d %12s %12s %12s (the new copy %s after %.0f ms)\n", run + 1, "-", "-", "-",
                        fresh->state() == QProcess::NotRunning ? "ended" : "still ran",
                        ProgramOnDisplay::now() - start);
        }
        if (after.window)
            display.close(after.window);
        end(*fresh);
    }
    std::printf("load after: %s\n", ProgramOnDisplay::machineLoad().constData());
    if (painted.empty())
        return 1;
    std::printf("median restart to new main window mapped: %.1f ms\n", ProgramOnDisplay::median(mapped));
    std::printf("median restart to new main window painted: %.1f ms (%zu runs; target under 1500 ms)\n",
                ProgramOnDisplay::median(painted), painted.size());
    std::printf("longest black screen: median %.1f ms, worst %.1f ms (target under 200 ms)\n", ProgramOnDisplay::median(black),
                *std::max_element(black.begin(), black.end()));
    return 0;
}
