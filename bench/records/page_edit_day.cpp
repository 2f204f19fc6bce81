// How long the window's event loop waits while the user edits one R peak of
// a day-long record on the records page, as Alt + click and the context
// menu do (ECGGraphic::replacePeak): a peak added, one removed and one
// moved by 5 ms, in the middle of the record and near its start and end.
// The record is opened as it usually is, analysed before (a first opening
// runs in a process of its own when its settings file holds no peaks yet),
// edited, then opened again in the same window and edited again: the first
// edit after an opening meets what the opening made (the markers, the
// stored text of the peaks) as it was made.
// The record is one written beforehand, for example a day of eight
// channels at 1000 Hz:
//
//   bench_experiment_day write /tmp/kav-day/1000hz-8ch.edf 24 1000 8
//   QT_QPA_PLATFORM=offscreen bench_records_page_edit /tmp/kav-day/1000hz-8ch.edf
//
// or two days (48 in place of 24).
//
// Each edit's longest wait is printed, from the edit until its write of the
// record's settings file is done, with the number of writes, the window
// thread's own work in that time (its processor time, less what its event
// loop takes to turn meanwhile) and its longest sleep: the longest time
// between two turns of its event loop that it was neither on a core nor
// waiting for one (the kernel's account of the thread, /proc schedstat), as
// it is while it waits for a lock, a write or memory; an idle turn of the
// loop sleeps up to a millisecond, and on a virtual machine whose host holds
// its cores back a timer wakes the loop late, which counts here as well (a
// program that only sleeps a millisecond at a time sees the same). Then the first edit after each opening and
// the worst of the others, and the machine's load. Target for a record of
// 48 h: under 30 ms of own work per edit, no sleep, and no wait over 100 ms
// at a load of 10. The edits undo one another, so the file keeps the peaks
// it had.
#include "DravisoneModel.h"
#include "ECGGraphic.h"
#include "EDFDataProvider.h"
#include "Experiment.h"
#include "PageKavrolinthViewRecord.h"
#include "ProcStatus.h"
#include "RecordBench.h"
#include "RecordsFixture.h"
#include "StyleHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include <time.h>

namespace {

struct Edit
{
    const char *name;
    qint64 remove;
    qint64 add;
};

// The worst of some edits.
struct Figures
{
    double wait = 0;
    double work = 0;
    double sleep = 0;
    void add(double editWait, double editWork, double editSleep)
    {
        wait = std::max(wait, editWait);
        work = std::max(work, editWork);
        sleep = std::max(sleep, editSleep);
    }
};

// The calling thread's processor time.
qint64 threadWorkNs()
{
    timespec time {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

qint64 monotonicNs()
{
    timespec time {};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The calling thread's time on a core and waiting for one, in ns, as the
// kernel counts it (0, 0 where it does not).
std::pair<qint64, qint64> threadScheduleNs()
{
    long long onCore = 0;
    long long runnable = 0;
    if (FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(file, "%lld %lld", &onCore, &runnable) != 2)
            onCore = runnable = 0;
        std::fclose(file);
    }
    return {onCore, runnable};
}

// The longest time, between two of its calls of turn(), that the calling
// thread slept: the time that passed, less its time on a core and its time
// waiting for one.
class SleepMeter
{
public:
    SleepMeter() { turn(); }
    void turn()
    {
        // The clock read between two equal accounts: a thread taken off its
        // core on the way out of the reading of one (where the kernel hands
        // a core over) would have its wait for a core counted on one side of
        // the clock and its time on the other, a sleep that never was.
        std::pair<qint64, qint64> account = threadScheduleNs();
        qint64 now = 0;
        for (int tries = 0; tries < 10; ++tries) {
            now = monotonicNs();
            const std::pair<qint64, qint64> after = threadScheduleNs();
            const bool waited = after.second != account.second;
            account = after;
            if (!waited)
                break;
        }
        const auto [onCore, runnable] = account;
        if (m_last > 0) {
            const qint64 slept = (now - m_last) - (onCore - m_onCore) - (runnable - m_runnable);
            m_longest = std::max(m_longest, slept);
        }
        m_last = now;
        m_onCore = onCore;
        m_runnable = runnable;
    }
    // Milliseconds.
    double longest() const { return double(m_longest) / 1e6; }

private:
    qint64 m_last = 0;
    qint64 m_onCore = 0;
    qint64 m_runnable = 0;
    qint64 m_longest = 0;
};

// The timers of the benchmark itself, whose work is not the window's.
const QString kBenchmarkTimer = QStringLiteral("benchmark timer");

// The window thread's own work from its making until stop(): its processor
// time in what it was asked to do and in every event it handled since,
// but the benchmark's timers' (with the turn of the event loop after each).
// A thread asleep in its event loop takes none.
class WorkMeter : public QObject
{
public:
    WorkMeter()
        : m_last(threadWorkNs())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Milliseconds.
    double stop()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        account();
        return double(m_work) / 1e6;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        account();
        m_benchmarkTurn = event->type() == QEvent::Timer && watched->objectName() == kBenchmarkTimer;
        return false;
    }

private:
    void account()
    {
        const qint64 now = threadWorkNs();
        if (!m_benchmarkTurn)
            m_work += now - m_last;
        m_last = now;
    }

    qint64 m_last = 0;
    qint64 m_work = 0;
    bool m_benchmarkTurn = false;
};

// Runs until the condition holds, turning the event loop; false after the
// limit. The loop sleeps until an event comes or 5 ms have passed, as the
// window's does, so it takes no core from the work it waits for.
bool waitFor(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer wake;
    wake.setObjectName(kBenchmarkTimer);
    wake.setInterval(5);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    wake.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        loop.exec();
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record.edf>\n", argv[0]);
        return 1;
    }
    const QString record = QString::fromLocal8Bit(argv[1]);
    if (!settingsHoldPeaks(record)) {
        // The records page's own opening stores them; its benchmark opens once.
        const QString opener = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_records_page_open");
        if (QProcess::execute(opener, {record}) != 0 || !settingsHoldPeaks(record)) {
            std::fprintf(stderr, "the first opening of %s stored no peaks\n", argv[1]);
            return 1;
        }
    }

    // The page as the program shows it: its fonts and its light theme, whose
    // style sheet draws the scroll bars and the other controls.
    if (!recordstest::useApplicationLook()) {
        std::fprintf(stderr, "the application's fonts or texts did not load\n");
        return 1;
    }
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));

    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QStringLiteral("/");
    useApplicationSettingsIn(dataFolder);
    DravisoneModel model(dataFolder);
    PageKavrolinthViewRecord page(&model);
    page.resize(1600, 900);
    page.show();

    std::printf("%s\n", argv[1]);
    Figures worst;
    bool unchanged = true;
    for (const char *round : {"opened", "reopened"}) {
        page.openFile(record);
        if (!waitFor([&] { return !page.isOpening() && page.experiment() && page.isAnalysisShown(); }, 120000)) {
            std::fprintf(stderr, "%s did not open\n", argv[1]);
            return 1;
        }
        Experiment *experiment = page.experiment();
        auto *view = page.findChild<ECGGraphic *>(QStringLiteral("ecgView"));
        const double rate = experiment->dataProvider()->getSamplingRate();
        const QList<double> peaks = experiment->peaks;
        if (!view || peaks.size() < 100) {
            std::fprintf(stderr, "%s has too few peaks\n", argv[1]);
            return 1;
        }
        // Everything the opening left to do is done.
        waitFor([] { return false; }, 1000);

        const auto sample = [rate](double ms) { return qint64(std::llround(ms * rate / 1000.0)); };
        const double middle = peaks.at(peaks.size() / 2);
        const double nearStart = peaks.at(3);
        const double nearEnd = peaks.at(peaks.size() - 4);
        // Between two peaks, where none lies.
        const double gap = (peaks.at(peaks.size() / 3) + peaks.at(peaks.size() / 3 + 1)) / 2;
        const QList<Edit> edits{
            {"add a peak in the middle", -1, sample(gap)},
            {"remove that peak", sample(std::round(gap)), -1},
            {"move a peak in the middle 5 ms right", sample(middle), sample(middle) + qint64(rate / 200)},
            {"move it back", sample(middle) + qint64(rate / 200), sample(middle)},
            {"remove a peak near the start", sample(nearStart), -1},
            {"add it back", -1, sample(nearStart)},
            {"remove a peak near the end", sample(nearEnd), -1},
            {"add it back", -1, sample(nearEnd)},
        };

        std::printf(" %s: %lld R peaks, analysed before\n", round, static_cast<long long>(peaks.size()));
        Figures first;
        Figures rest;
        for (qsizetype e = 0; e < edits.size(); ++e) {
            const Edit &edit = edits.at(e);
            qint64 longestWait = 0;
            QElapsedTimer sinceTurn;
            QTimer turns;
            turns.setObjectName(kBenchmarkTimer);
            turns.setInterval(1);
            SleepMeter sleeps;
            QObject::connect(&turns, &QTimer::timeout, [&] {
                longestWait = std::max(longestWait, sinceTurn.restart());
                sleeps.turn();
            });
            int writes = 0;
            const QMetaObject::Connection written =
                QObject::connect(experiment, &VXSettings::saved, [&writes] { ++writes; });
            WorkMeter work;
            sinceTurn.start();
            turns.start();
            view->replacePeak(edit.remove, edit.add);
            longestWait = std::max(longestWait, sinceTurn.elapsed());
            sleeps.turn();
            // Its write of the settings file, and what the views queued.
            waitFor([&writes] { return writes > 0; }, 10000);
            waitFor([] { return false; }, 200);
            turns.stop();
            const double ownWork = work.stop();
            QObject::disconnect(written);
            (e == 0 ? first : rest).add(double(longestWait), ownWork, sleeps.longest());
            std::printf("  %-40s longest wait of the event loop %4lld ms, own work %5.1f ms, longest sleep %5.1f ms "
                        "(%lld peaks, %d write(s))\n",
                        edit.name, static_cast<long long>(longestWait), ownWork, sleeps.longest(),
                        static_cast<long long>(experiment->peaks.size()), writes);
        }
        std::printf("  first edit after the record %-12s longest wait %4.0f ms, own work %5.1f ms, longest sleep "
                    "%5.1f ms\n",
                    round, first.wait, first.work, first.sleep);
        std::printf("  worst of the other edits:                 longest wait %4.0f ms, own work %5.1f ms, longest "
                    "sleep %5.1f ms\n",
                    rest.wait, rest.work, rest.sleep);
        worst.add(first.wait, first.work, first.sleep);
        worst.add(rest.wait, rest.work, rest.sleep);
        unchanged = unchanged && experiment->peaks == peaks;
    }
    std::printf(" worst of all edits: longest wait %.0f ms, own work %.1f ms, longest sleep %.1f ms (load %.1f)\n",
                worst.wait, worst.work, worst.sleep, procLoadAverage());
    return unchanged ? 0 : 2;
}
