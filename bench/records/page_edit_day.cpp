// How long the window's event loop waits while the user edits one R peak of
// a day-long record on the records page, as Alt + click and the context
// menu do (ECGGraphic::replacePeak): a peak added, one removed and one
// moved by 5 ms, in the middle of the record and near its start and end.
// The record is opened as it usually is, analysed before: a first opening
// runs in a process of its own when its settings file holds no peaks yet.
// The record is one written beforehand, for example a day of eight
// channels at 1000 Hz:
//
//   bench_experiment_day write /tmp/kav-day/1000hz-8ch.edf 24 1000 8
//   QT_QPA_PLATFORM=offscreen bench_records_page_edit /tmp/kav-day/1000hz-8ch.edf
//
// Each edit's longest wait is printed, from the edit until its write of the
// record's settings file is done, with the number of writes; the edits
// undo one another, so the file keeps the peaks it had.
#include "DravisoneModel.h"
#include "ECGGraphic.h"
#include "EDFDataProvider.h"
#include "Experiment.h"
#include "PageKavrolinthViewRecord.h"
#include "RecordBench.h"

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

namespace {

// Runs until the condition holds, turning the event loop; false after the limit.
bool waitFor(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QStringLiteral("/");
    useApplicationSettingsIn(dataFolder);
    DravisoneModel model(dataFolder);
    PageKavrolinthViewRecord page(&model);
    page.resize(1600, 900);
    page.show();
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
    struct Edit
    {
        const char *name;
        qint64 remove;
        qint64 add;
    };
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

    std::printf("%s: %lld R peaks, analysed before\n", argv[1], static_cast<long long>(peaks.size()));
    qint64 longestOfAll = 0;
    for (const Edit &edit : edits) {
        qint64 longestWait = 0;
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(1);
        QObject::connect(&turns, &QTimer::timeout, [&] { longestWait = std::max(longestWait, sinceTurn.restart()); });
        int writes = 0;
        const QMetaObject::Connection written =
            QObject::connect(experiment, &VXSettings::saved, [&writes] { ++writes; });
        sinceTurn.start();
        turns.start();
        view->replacePeak(edit.remove, edit.add);
        longestWait = std::max(longestWait, sinceTurn.elapsed());
        // Its write of the settings file, and what the views queued.
        waitFor([&writes] { return writes > 0; }, 10000);
        waitFor([] { return false; }, 200);
        turns.stop();
        QObject::disconnect(written);
        longestOfAll = std::max(longestOfAll, longestWait);
        std::printf("  %-40s longest wait of the event loop %lld ms (%lld peaks, %d write(s))\n", edit.name,
                    static_cast<long long>(longestWait), static_cast<long long>(experiment->peaks.size()), writes);
    }
    std::printf("  longest wait of all edits %lld ms\n", static_cast<long long>(longestOfAll));
    return experiment->peaks == peaks ? 0 : 2;
}
