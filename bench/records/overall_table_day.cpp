// How long the window's event loop waits while the overall table is filled
// from day-long records whose peaks are stored (as they are once a record
// was analysed), one segment each: from fill() to filled(). The records are
// written beforehand, for example a day of eight channels at 1000 Hz:
//
//   bench_experiment_day write /tmp/kav-day/1000hz-8ch.edf 24 1000 8
//   QT_QPA_PLATFORM=offscreen bench_overall_table_day /tmp/kav-day/1000hz-8ch.edf [another.edf ...]
//
// A record whose settings file stores no peaks is analysed first, in a
// process of its own (its settings file is rewritten with them, which takes
// seconds), so that the measured fills read the stored analyses as a
// program just started does. The unit is the program's default. The fill
// runs three times; each run's longest wait and time to filled() are
// printed, the first being the one in a fresh process.
#include "Experiment.h"
#include "OverallTable.h"
#include "RecordBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Detects and stores the record's peaks unless its settings file has them.
bool storePeaks(const QString &record)
{
    {
        Experiment stored(record, false, Experiment::SettingsOnly);
        stored.reload();
        if (!stored.getRRData().isEmpty())
            return true;
    }
    Experiment analysis(record, true);
    analysis.reload();
    return !analysis.peaks.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record.edf> [record.edf ...]\n", argv[0]);
        return 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "store")
        return storePeaks(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    QTemporaryDir folder;
    useApplicationSettingsIn(folder.path() + QStringLiteral("/"));

    QList<OverallStatistics::Segment> ticked;
    bool restart = false;
    for (int i = 1; i < argc; ++i) {
        const QString record = QString::fromLocal8Bit(argv[i]);
        if (!settingsHoldPeaks(record)) {
            restart = true;
            if (QProcess::execute(QString::fromLocal8Bit(argv[0]), {QStringLiteral("store"), record}) != 0) {
                std::fprintf(stderr, "no peaks in %s\n", argv[i]);
                return 1;
            }
        }
        ticked.append({QFileInfo(record).completeBaseName() + QString::number(i), QStringLiteral("S"), record, 0});
    }
    // Measured in a process that has read none of them.
    if (restart)
        return QProcess::execute(QString::fromLocal8Bit(argv[0]), application.arguments().mid(1));

    OverallTable table(nullptr);
    table.resize(1200, 600);
    table.show();
    application.processEvents();
    for (int run = 0; run < 3; ++run) {
        qint64 longestWait = 0;
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(1);
        QObject::connect(&turns, &QTimer::timeout, [&] { longestWait = std::max(longestWait, sinceTurn.restart()); });
        QEventLoop loop;
        QObject::connect(&table, &OverallTable::filled, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        sinceTurn.start();
        turns.start();
        table.fill(ticked);
        longestWait = std::max(longestWait, sinceTurn.elapsed());
        loop.exec();
        longestWait = std::max(longestWait, sinceTurn.elapsed());
        const qint64 all = clock.elapsed();
        turns.stop();
        std::printf("overall table of %d record(s): filled after %lld ms, longest wait of the event loop %lld ms, "
                    "%d rows, %lld problem(s)\n",
                    int(ticked.size()), static_cast<long long>(all), static_cast<long long>(longestWait),
                    table.rowCount(), static_cast<long long>(table.problems().size()));
    }
    return 0;
}
