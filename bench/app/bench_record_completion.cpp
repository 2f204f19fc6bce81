// How long the window's event loop waits while the application model
// completes a finished recording (its analysis with the R peaks, stored
// beside it), and how long the completion takes in all. The record is one
// written beforehand, for example a day at 500 Hz:
//
//   bench_experiment_day write /tmp/kav-day/500hz-8ch.edf 24 500 8
//   QT_QPA_PLATFORM=offscreen bench_record_completion /tmp/kav-day/500hz-8ch.edf
//
// The record's settings file is removed first, so every run detects.
#include "BaseDravisoneSettings.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "EDFDataProvider.h"
#include "RecordBench.h"
#include "VorbexCore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record.edf>\n", argv[0]);
        return 1;
    }
    const QString record = QString::fromLocal8Bit(argv[1]);
    QFile::remove(record + QStringLiteral(".settings"));
    float seconds = 0;
    {
        EDFDataProvider provider(record);
        if (!provider.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        seconds = float(provider.getDurationSeconds());
    }

    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QStringLiteral("/");
    useApplicationSettingsIn(dataFolder);
    DravisoneModel model(dataFolder);
    model.setLastPatientName(QStringLiteral("Benchmark"));

    QEventLoop loop;
    QObject::connect(&model, &DravisoneModel::newRecordFinished, &loop, &QEventLoop::quit);
    qint64 longest = 0;
    QElapsedTimer sinceTurn;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] { longest = std::max(longest, sinceTurn.restart()); });
    QElapsedTimer total;
    total.start();
    sinceTurn.start();
    turns.start();
    // As the hub reports a stopped record; the model takes it queued.
    emit model.core()->recordStopped({record}, seconds);
    loop.exec();
    longest = std::max(longest, sinceTurn.elapsed());
    std::printf("%.1f h record: completed in %.2f s, longest wait of the event loop %lld ms (target under 100 ms)\n",
                double(seconds) / 3600.0, double(total.elapsed()) / 1000.0, static_cast<long long>(longest));
    return 0;
}
