// The console window as users get it, filled with a long session: the time
// from writing 100 000 console entries to having them held and the newest
// shown in the console's text view (entries taken, view updated),
// then the time "Copy all to clipboard" takes, and whether the copied text
// holds every entry. Target: both under 1 s on one core. Wall time counts
// whatever else the machine runs, so the processor time of the process is
// printed beside it. Run by hand:
//   QT_QPA_PLATFORM=offscreen taskset -c 2 build/bench/console/bench_console_view [entries]
#include "GlobalConsole.h"
#include "GlobalConsoleWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QTextDocument>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;

struct ConsoleView : GlobalConsoleWidget
{
    using GlobalConsoleWidget::copyAllToClipboard;
};

struct Times
{
    double written = 0; // entries handed to the console
    double shown = 0;   // and held and shown by the view
    double copied = 0;  // "Copy all to clipboard"
    double shownCpu = 0;
    double copiedCpu = 0;
    qsizetype copiedLines = 0;
};

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

Times runOnce(int entries)
{
    GlobalConsole::freeData();
    QApplication::clipboard()->clear();
    ConsoleView view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    const QDateTime time = QDateTime::currentDateTime();
    Times t;
    auto start = std::chrono::steady_clock::now();
    double cpuStart = cpuNow();
    for (int i = 0; i < entries; ++i) {
        if (i % 10 == 0)
            GlobalConsole::writeItem(QStringLiteral("<span style='color:#3C0'>connected</span> %1").arg(i),
                                     QStringLiteral("BLE_DEVICE"), time);
        else
            GlobalConsole::writeItem(QStringLiteral("packet %1 < limit & fine").arg(i), QStringLiteral("ZV"), time);
    }
    t.written = since(start);
    while (view.heldLines() < entries)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    view.repaint();
    t.shown = since(start);
    t.shownCpu = cpuNow() - cpuStart;
    if (view.document()->blockCount() != std::min(entries, view.maximumEntries()))
        std::fprintf(stderr, "view shows %d lines\n", view.document()->blockCount());

    start = std::chrono::steady_clock::now();
    cpuStart = cpuNow();
    view.copyAllToClipboard();
    const QString copied = QApplication::clipboard()->text();
    t.copied = since(start);
    t.copiedCpu = cpuNow() - cpuStart;
    t.copiedLines = copied.count(QStringLiteral("\r\n"));
    return t;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Every entry is echoed to the debug output; that is not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    std::vector<double> written, shown, copied, shownCpu, copiedCpu;
    bool allCopied = true;
    for (int round = 0; round < kRounds; ++round) {
        const Times t = runOnce(entries);
        written.push_back(t.written);
        shown.push_back(t.shown);
        copied.push_back(t.copied);
        shownCpu.push_back(t.shownCpu);
        copiedCpu.push_back(t.copiedCpu);
        if (t.copiedLines != entries) {
            std::fprintf(stderr, "copied %lld lines of %d\n", static_cast<long long>(t.copiedLines), entries);
            allCopied = false;
        }
    }
    std::printf("console, %d entries written, held and shown: median %.3f s (min %.3f, max %.3f; processor "
                "%.3f s), of it writing to the console %.3f s\n"
                "copy all: median %.3f s (max %.3f; processor %.3f s)\n"
                "over %d rounds; target < 1 s each; copied text holds every entry: %s\n",
                entries, median(shown), *std::min_element(shown.begin(), shown.end()),
                *std::max_element(shown.begin(), shown.end()), median(shownCpu), median(written), median(copied),
                *std::max_element(copied.begin(), copied.end()), median(copiedCpu), kRounds,
                allCopied ? "yes" : "NO");
    return allCopied ? 0 : 1;
}
