// Scrolling an 8-channel 500 Hz record in the signal graph of the records
// page: one repaint of a 1920 x 1000 px screen at 96 dpi, 50 mm/s and
// 20 uV/mm (the page's defaults, about 10 s on screen), after a move by one
// second (the scroll bar's arrow) and after a jump to anywhere in the record
// (its thumb). The record is written as an EDF+ file first and read through
// the record data provider, as the page reads it.
//
// The graph reads the window of a record file on a worker: a move is
// followed by the time until the window's samples are in (with the event
// loop running, as in the program) and a repaint with them. Prints, for
// both repaints (the one right after the move, drawing what was read so
// far, and the one with the samples), the wall and thread CPU time (median,
// 95th percentile, maximum), the time until the samples are in, the longest
// wait of the window's event loop through the steps and through the jumps
// (with the count of waits over 50 and 100 ms), and the peak resident
// memory of the viewing alone (the peak is reset after the record is
// written). Run it at two lengths: the peak must not grow with the record,
// as the graph reads only around the window it shows. It reports and
// asserts nothing about time.
//
//   QT_QPA_PLATFORM=offscreen bench_signal_scroll [hours] [folder]
//   (default 24 h, a temporary folder; the record is removed afterwards)
//
// On a slow disk, with the slowed reads of ../shared/tools/slowdisk.c:
//
//   LD_PRELOAD=/tmp/slowdisk.so SLOWDISK_MBPS=10 QT_QPA_PLATFORM=offscreen bench_signal_scroll
#include "EDFDataProvider.h"
#include "EDFWriter.h"
#include "GeneralDataGraphic.h"
#include "ProcStatus.h"

#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRate = 500;
constexpr int kChannels = 8;
constexpr int kRepaints = 400;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// An ECG-like trace per channel: a narrow spike every 0.8 s on a slow wave.
bool writeRecord(const QString &path, long seconds)
{
    QList<QString> labels;
    for (int c = 0; c < kChannels; ++c)
        labels.append(QStringLiteral("ECG%1").arg(c + 1));
    EDFWriter writer(path, labels, kRate, {}, {});
    QList<QList<float>> second(kChannels, QList<float>(kRate));
    for (long s = 0; s < seconds; ++s) {
        for (int i = 0; i < kRate; ++i) {
            const double t = s + double(i) / kRate;
            const double phase = std::fmod(t, 0.8);
            const double spike = phase < 0.04 ? 1200.0 * std::sin(M_PI * phase / 0.04) : 0.0;
            for (int c = 0; c < kChannels; ++c)
                second[c][i] = float(spike + 150.0 * std::sin(2.0 * M_PI * 0.3 * t + c));
        }
        if (!writer.writeData(second))
            return false;
    }
    return writer.close(true);
}

struct Figures
{
    std::vector<double> wall, cpu;
};

// The waits of the window's event loop: the time between two of its turns,
// each turn a tick of a timer due every millisecond.
class EventLoopWaits
{
public:
    EventLoopWaits()
    {
        m_turns.setInterval(1);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        m_longest = 0;
        m_over50 = 0;
        m_over100 = 0;
        m_sinceTurn.start();
        m_turns.start();
    }
    void stop()
    {
        note();
        m_turns.stop();
    }
    void report(const char *what) const
    {
        std::printf("%-32s longest %6lld ms, waits over 50 ms: %d, over 100 ms: %d\n", what,
                    static_cast<long long>(m_longest), m_over50, m_over100);
    }

private:
    void note()
    {
        const qint64 wait = m_sinceTurn.restart();
        m_longest = std::max(m_longest, wait);
        m_over50 += wait > 50 ? 1 : 0;
        m_over100 += wait > 100 ? 1 : 0;
    }

    QTimer m_turns;
    QElapsedTimer m_sinceTurn;
    qint64 m_longest = 0;
    int m_over50 = 0;
    int m_over100 = 0;
};

void report(const char *what, Figures &f)
{
    std::sort(f.wall.begin(), f.wall.end());
    std::sort(f.cpu.begin(), f.cpu.end());
    auto at = [](const std::vector<double> &v, double q) { return v.empty() ? 0.0 : v[size_t(q * (v.size() - 1))]; };
    std::printf("%-32s wall median %6.2f  95th %6.2f  max %6.2f ms | cpu median %6.2f  95th %6.2f  max %6.2f ms\n",
                what, at(f.wall, 0.5), at(f.wall, 0.95), at(f.wall, 1.0), at(f.cpu, 0.5), at(f.cpu, 0.95),
                at(f.cpu, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double hours = argc > 1 ? std::atof(argv[1]) : 24.0;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const QString path = QDir(folder).filePath(QStringLiteral("scroll-bench.edf"));
    const long seconds = long(hours * 3600);

    QElapsedTimer clock;
    clock.start();
    if (!writeRecord(path, seconds)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("record: %.1f h, %d channels at %d Hz, %.0f MiB, written in %.1f s\n", hours, kChannels, kRate,
                QFile(path).size() / 1048576.0, clock.elapsed() / 1000.0);
    // From here on the peak is the viewing's own.
    if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    const long before = procStatusKiB("VmRSS");

    {
        EDFDataProvider provider(path);
        if (!provider.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        GeneralDataGraphic graph;
        graph.resize(1920, 1000);
        graph.setDotsPerMillimetre(96 / 25.4);
        graph.setHorizontalScale(50);
        graph.setVerticalScale(1.0f / 20);
        graph.setGridVisible(true);
        graph.setDataProvider(&provider);
        graph.setHighlightedChannel(0);
        graph.show();
        QCoreApplication::processEvents();
        QPixmap screen(graph.size());
        graph.render(&screen);
        std::printf("screen: %.1f s of %d channels, %.0f samples a repaint\n", graph.window(), kChannels,
                    graph.window() * kRate * kChannels);

        const double last = std::floor(provider.getDurationSeconds() - graph.window());
        struct Move
        {
            Figures moved, read;
            std::vector<double> samplesIn;
        };
        auto timedRender = [&](Figures &f) {
            const double cpu = threadCpuMs();
            QElapsedTimer wall;
            wall.start();
            graph.render(&screen);
            f.wall.push_back(wall.nsecsElapsed() / 1e6);
            f.cpu.push_back(threadCpuMs() - cpu);
        };
        // A move as the scroll bar makes it, the repaint that follows, the
        // event loop until the samples are in, the repaint with them and
        // the turn of the loop that comes next: every wait of the window
        // between two turns of its loop is one a user meets.
        auto moveTo = [&](double second, Move &m) {
            graph.setPosition(float(second));
            timedRender(m.moved);
            QElapsedTimer wait;
            wait.start();
            while (!graph.hasWindowSamples())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            m.samplesIn.push_back(wait.nsecsElapsed() / 1e6);
            timedRender(m.read);
            QCoreApplication::processEvents();
        };
        Move steps, jumps;
        EventLoopWaits stepWaits, jumpWaits;
        // One second at a time through the middle of the record.
        const double from = std::floor(last / 2);
        stepWaits.start();
        for (int k = 0; k < kRepaints; ++k)
            moveTo(std::min(last, from + k), steps);
        stepWaits.stop();
        // Jumps spread over the whole record, in an order that never reads on
        // from where the last one stopped.
        jumpWaits.start();
        for (int k = 0; k < kRepaints; ++k)
            moveTo(std::floor(last * ((k * 7919) % kRepaints) / double(kRepaints - 1)), jumps);
        jumpWaits.stop();

        const auto waited = [](const char *what, std::vector<double> v) {
            std::sort(v.begin(), v.end());
            std::printf("%-32s median %6.2f  95th %6.2f  max %6.2f ms\n", what, v[v.size() / 2],
                        v[size_t(0.95 * (v.size() - 1))], v.back());
        };
        report("step of 1 s, at once", steps.moved);
        waited("step of 1 s, samples in after", steps.samplesIn);
        report("step of 1 s, with samples", steps.read);
        report("jump anywhere, at once", jumps.moved);
        waited("jump anywhere, samples in after", jumps.samplesIn);
        report("jump anywhere, with samples", jumps.read);
        Figures all{steps.read.wall, steps.read.cpu};
        all.wall.insert(all.wall.end(), jumps.read.wall.begin(), jumps.read.wall.end());
        all.cpu.insert(all.cpu.end(), jumps.read.cpu.begin(), jumps.read.cpu.end());
        report("all repaints with samples", all);
        stepWaits.report("event loop, steps of 1 s");
        jumpWaits.report("event loop, jumps anywhere");
        const bool met = all.cpu[all.cpu.size() / 2] < 16.0;
        std::printf("target: repaint < 16 ms (median CPU time): %s\n", met ? "met" : "NOT met");
    }
    std::printf("memory: VmRSS before viewing %.1f MiB, peak while viewing (VmHWM) %.1f MiB\n", before / 1024.0,
                procStatusKiB("VmHWM") / 1024.0);
    QFile::remove(path);
    return 0;
}
