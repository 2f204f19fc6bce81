// The live sweep display fed as a 21-channel belt at 1000 Hz delivers it: a
// block of 40 ms (40 samples a channel) every 40 ms, each followed by one
// repaint, on a 1920 px wide display at the screen scale of 96 dpi and the
// device page's 25 mm/s and 10 µV/mm. Prints the cost of one update (append
// plus repaint) and the resident memory at every tenth of the run, which must
// stay flat.
//
//   QT_QPA_PLATFORM=offscreen bench_live_sweep [minutes of feed]   (default 60)
#include "ProcStatus.h"
#include "SignalGraphic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
    constexpr int kChannels = 21;
    constexpr int kRate = 1000;
    constexpr int kBlock = 40;

    SignalGraphic graphic;
    graphic.setPixelsPerMm(96.0 / 25.4);
    QStringList names;
    for (int c = 0; c < kChannels; ++c)
        names.append(QStringLiteral("C%1").arg(c + 1));
    graphic.setChannelNames(names);
    graphic.resize(1920, 900);
    graphic.setSpeed(25);
    graphic.setSamplingRate(kRate);
    graphic.setVerticalScale(10);
    graphic.show();
    // The widget paints into a pixmap of its own size, as the window would.
    QPixmap target(graphic.size());

    const long blocks = long(minutes * 60.0 * kRate / kBlock);
    std::vector<double> costs;
    costs.reserve(size_t(blocks));
    QList<QList<float>> block(kChannels, QList<float>(kBlock));
    QElapsedTimer timer;
    long sample = 0;
    std::printf("%-12s %12s\n", "fed (min)", "VmRSS (MiB)");
    for (long b = 0; b < blocks; ++b) {
        for (int i = 0; i < kBlock; ++i, ++sample)
            for (int c = 0; c < kChannels; ++c)
                block[c][i] = float(50.0 * std::sin(2.0 * M_PI * (1.0 + c) * sample / kRate));
        timer.start();
        graphic.addData(block);
        graphic.render(&target);
        costs.push_back(timer.nsecsElapsed() / 1e6);
        if (b % (blocks / 10 > 0 ? blocks / 10 : 1) == 0)
            std::printf("%-12.1f %12.1f\n", b * kBlock / 60000.0, procStatusKiB("VmRSS") / 1024.0);
    }
    std::printf("%-12.1f %12.1f\n", minutes, procStatusKiB("VmRSS") / 1024.0);
    std::sort(costs.begin(), costs.end());
    const auto at = [&](double q) { return costs.empty() ? 0.0 : costs[size_t(q * (costs.size() - 1))]; };
    std::printf("updates %zu: median %.3f ms, 95th %.3f ms, max %.3f ms (target < 4 ms): %s\n", costs.size(),
                at(0.5), at(0.95), at(1.0), at(0.5) < 4.0 ? "met" : "NOT met");
    std::fflush(stdout);
    return 0;
}
