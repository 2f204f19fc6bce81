// Start-up time: from the start of a process to its main window's first
// show, through the same steps as the program (fonts, themes, splash, data
// folder, translators, language, model, main window), in a fresh process
// with an empty temporary HOME each run, as a first start after installing.
// Prints every run and the median; the resident memory once the window shows.
//
//   QT_QPA_PLATFORM=offscreen bench_startup [runs]      (default 15)
#include "ApplicationStartup.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "ProcStatus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from the kernel's start time.
double sinceProcessStart()
{
    FILE *stat = fopen("/proc/self/stat", "r");
    if (!stat)
        return -1;
    char buffer[4096];
    const size_t length = fread(buffer, 1, sizeof buffer - 1, stat);
    fclose(stat);
    buffer[length] = '\0';
    // Field 22 (start time in clock ticks since boot) follows the command
    // name in parentheses, which may hold blanks.
    const char *field = strrchr(buffer, ')');
    if (!field)
        return -1;
    unsigned long long startTicks = 0;
    if (sscanf(field + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
               &startTicks) != 1)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (now.tv_sec + now.tv_nsec / 1e9 - startTicks / ticks) * 1000.0;
}

int runOnce(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    if (ApplicationStartup::siblingsRunning())
        return 1;
    QSplashScreen splash;
    const QString dataFolder = ApplicationStartup::prepare(splash);
    auto *model = new DravisoneModel(dataFolder);
    // The constructor shows the window maximised; the first turn of the
    // event loop lays it out and paints it.
    auto *window = new DravisoneMainWindow(model, nullptr);
    splash.finish(window);
    double shownAfter = -1;
    long memory = -1;
    QTimer::singleShot(0, &application, [&] {
        window->repaint();
        shownAfter = sinceProcessStart();
        memory = procStatusKiB("VmRSS");
        delete window;
    });
    QApplication::exec();
    std::printf("%.1f %ld\n", shownAfter, memory);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0)
        return runOnce(argc, argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QCoreApplication application(argc, argv);
    std::vector<double> times;
    long memory = -1;
    std::printf("%-6s %14s\n", "run", "shown (ms)");
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.path() + QStringLiteral("/Documents"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        process.waitForFinished(60000);
        double shown = -1;
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        if (!lines.isEmpty()) {
            const QList<QByteArray> parts = lines.last().split(' ');
            if (parts.size() == 2) {
                shown = parts[0].toDouble();
                memory = parts[1].toLong();
            }
        }
        std::printf("%-6d %14.1f\n", run + 1, shown);
        if (shown >= 0)
            times.push_back(shown);
    }
    if (times.empty())
        return 1;
    std::sort(times.begin(), times.end());
    std::printf("median start to main window shown: %.1f ms (%zu runs; target under 1500 ms)\n",
                times[times.size() / 2], times.size());
    std::printf("resident memory with the window shown: %.1f MiB\n", memory / 1024.0);
    return 0;
}
