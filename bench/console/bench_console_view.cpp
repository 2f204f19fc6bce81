// Time from writing a burst of console entries to having them shown in the
// console's text view (entries written, queued signals delivered, view
// updated). Target: 100 000 entries under 1 s. Run by hand, offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/console/bench_console_view [entries]
#include "GlobalConsole.h"
#include "GlobalConsoleWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 5;

struct Times
{
    double written = 0; // entries handed to the console
    double total = 0;   // and shown in the view
};

Times runOnce(int entries)
{
    GlobalConsole::freeData();
    GlobalConsoleWidget view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    const QDateTime time = QDateTime::currentDateTime();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < entries; ++i) {
        if (i % 10 == 0)
            GlobalConsole::writeItem(QStringLiteral("<span style='color:#3C0'>connected</span> %1").arg(i),
                                     QStringLiteral("BLE_DEVICE"), time);
        else
            GlobalConsole::writeItem(QStringLiteral("packet %1 < limit & fine").arg(i), QStringLiteral("ZV"), time);
    }
    const auto written = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    view.repaint();
    const auto end = std::chrono::steady_clock::now();
    if (view.document()->blockCount() != std::min(entries, view.maximumEntries()))
        std::fprintf(stderr, "view holds %d lines\n", view.document()->blockCount());
    return {std::chrono::duration<double>(written - start).count(), std::chrono::duration<double>(end - start).count()};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Every entry is echoed to the debug output; that is not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    std::vector<double> totals;
    std::vector<double> writes;
    for (int round = 0; round < kRounds; ++round) {
        const Times t = runOnce(entries);
        totals.push_back(t.total);
        writes.push_back(t.written);
    }
    std::sort(totals.begin(), totals.end());
    std::sort(writes.begin(), writes.end());
    std::printf("console view, %d entries written and shown: median %.3f s (min %.3f, max %.3f) over %d rounds; "
                "target < 1 s; of it writing to the console: median %.3f s\n",
                entries, totals[totals.size() / 2], totals.front(), totals.back(), kRounds, writes[writes.size() / 2]);
    return 0;
}
