// How long the window's event loop waits when the records page lets go of a
// day-long record: a filtered record left for another (its filtered copy,
// over a gigabyte, goes), a filtered copy stopped late in its writing, and a
// record moved away by the records tree while it is being opened. The
// record is one written beforehand, the other record any small one:
//
//   bench_experiment_day write /tmp/kav-day/1000hz-8ch.edf 24 1000 8
//   QT_QPA_PLATFORM=offscreen bench_records_page_leave switch /tmp/kav-day/1000hz-8ch.edf other.edf [shown]
//   QT_QPA_PLATFORM=offscreen bench_records_page_leave stop /tmp/kav-day/1000hz-8ch.edf other.edf [percent]
//   QT_QPA_PLATFORM=offscreen bench_records_page_leave move /tmp/kav-day/1000hz-8ch.edf [cold]
//
// "switch" opens the record filtered (HPF 0.5, LPF 40, BSF 50 Hz), waits for
// its copy and peaks (with "shown" also for its markers and intervallogram,
// made on a worker after the peaks), then chooses the other record. "stop" chooses the other
// record once the copy's writing reports percent (99 unless given). "move"
// opens the record unfiltered and, 20 ms later, lets the records tree take
// it away as a move or a trash does; it is renamed back afterwards. With
// "cold" the record's pages are dropped from the page cache first.
#include "DravisoneModel.h"
#include "Experiment.h"
#include "PageKavrolinthViewRecord.h"
#include "RecordBench.h"
#include "RecordsTableWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Turns the event loop until done() holds or the time runs out; false then.
bool runUntil(const std::function<bool()> &done, int timeoutMs = 600000)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    poll.start();
    return done() || loop.exec() == 0;
}

// The longest time between two turns of the event loop while it is on,
// the step that starts the measurement included.
class LongestWait
{
public:
    LongestWait()
    {
        m_turns.setInterval(1);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_turns.start();
    }
    void step(const std::function<void()> &action)
    {
        action();
        m_longest = std::max(m_longest, m_since.restart());
    }
    qint64 stop()
    {
        m_turns.stop();
        return std::max(m_longest, m_since.elapsed());
    }

private:
    QTimer m_turns;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

bool settled(PageKavrolinthViewRecord &page)
{
    Experiment *experiment = page.experiment();
    return !page.isOpening() && (!experiment || (experiment->isReady() && !experiment->isFiltering()));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QByteArray mode = argc > 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "switch" && mode != "stop" && mode != "move") {
        std::fprintf(stderr, "usage: %s switch|stop|move <record.edf> [other.edf] [percent|cold|shown]\n", argv[0]);
        return 1;
    }
    const QString record = QString::fromLocal8Bit(argv[2]);
    const QString other = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (mode != "move" && other.isEmpty()) {
        std::fprintf(stderr, "%s needs another record to choose\n", mode.constData());
        return 1;
    }
    const bool cold = QByteArray(argv[argc - 1]) == "cold";
    const int percent = mode == "stop" && argc > 4 ? QByteArray(argv[4]).toInt() : 99;
    const bool shown = mode == "switch" && QByteArray(argv[argc - 1]) == "shown";
    if (!prepareRecordSettings(record, mode != "move") || (!other.isEmpty() && !prepareRecordSettings(other, false)))
        return 1;

    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QStringLiteral("/");
    useApplicationSettingsIn(dataFolder);
    DravisoneModel model(dataFolder);
    PageKavrolinthViewRecord page(&model);
    page.resize(1600, 900);
    page.show();
    application.processEvents();
    if (cold && !dropFromMemory(record)) {
        std::fprintf(stderr, "cannot drop %s from memory\n", argv[2]);
        return 1;
    }
    const QString copy = record + QStringLiteral(".temp.edf");
    LongestWait wait;
    QElapsedTimer clock;

    if (mode == "move") {
        const QString moved = record + QStringLiteral(".moved");
        page.openFile(record);
        QElapsedTimer opening;
        opening.start();
        runUntil([&] { return opening.elapsed() >= 20; });
        if (!page.isOpening()) {
            std::fprintf(stderr, "the record opened within 20 ms: nothing to measure\n");
            return 1;
        }
        wait.start();
        clock.start();
        qint64 moveTook = 0;
        wait.step([&] {
            page.recordsTable()->release({record});
            QFile::rename(record, moved);
            moveTook = clock.elapsed();
        });
        runUntil([&] { return clock.elapsed() >= 1000; });
        const qint64 longest = wait.stop();
        QFile::rename(moved, record);
        std::printf("%s%s moved while opening: the move took %lld ms; longest wait of the event loop %lld ms\n",
                    argv[2], cold ? " (not in memory)" : "", static_cast<long long>(moveTook),
                    static_cast<long long>(longest));
        return page.experiment() ? 2 : 0;
    }

    page.openFile(record);
    if (mode == "switch") {
        if (!runUntil([&] { return settled(page); }) || !QFile::exists(copy)) {
            std::fprintf(stderr, "%s did not open filtered\n", argv[2]);
            return 1;
        }
        if (shown && !runUntil([&] { return page.isAnalysisShown(); })) {
            std::fprintf(stderr, "the views of %s did not come\n", argv[2]);
            return 1;
        }
    } else {
        int reached = -1;
        if (!runUntil([&] { return page.experiment() != nullptr; })) {
            std::fprintf(stderr, "%s did not open\n", argv[2]);
            return 1;
        }
        QObject::connect(page.experiment(), &Experiment::filteringProgress, [&reached](int p) { reached = p; });
        if (!runUntil([&] { return reached >= percent || settled(page); }, 600000) || reached < percent) {
            std::fprintf(stderr, "the copy of %s ended before %d %%\n", argv[2], percent);
            return 1;
        }
    }
    const qint64 copyBytes = QFileInfo(copy).size();
    wait.start();
    clock.start();
    wait.step([&] { page.openFile(other); });
    const qint64 chosen = clock.elapsed();
    if (!runUntil([&] { return settled(page) && page.experiment(); })) {
        std::fprintf(stderr, "%s did not open\n", argv[3]);
        return 1;
    }
    const qint64 longest = wait.stop();
    std::printf("%s, filtered, %s: the copy (%.2f GB) %s; choosing the other record took %lld ms; longest "
                "wait of the event loop %lld ms until it was open (%.2f s)\n",
                argv[2], mode == "switch" ? (shown ? "left with its views shown" : "left") : qPrintable(QStringLiteral("stopped at %1 %").arg(percent)),
                copyBytes / 1e9, QFile::exists(copy) ? "still there" : "gone", static_cast<long long>(chosen),
                static_cast<long long>(longest), clock.elapsed() / 1000.0);
    return QFile::exists(copy) ? 2 : 0;
}
