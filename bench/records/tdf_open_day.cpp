// A day-long text data file (".tdf") opened from the records page's open
// dialog as the user opens it: the conversion question and the copy question
// answered "Yes", the text converted to an EDF record in the records folder,
// the record opened. Reported: the time from the file chosen to the record
// open on the page, the longest wait of the
// window's event loop meanwhile (a turn every millisecond it is free for
// one) with how it was spent, and the peak of the process's resident memory.
// The text is one written beforehand, for example a day of one channel at
// 250 Hz (about 168 MB):
//
//   bench_tdf_open_day write /tmp/kav-day/250hz.tdf 24 250 1
//   QT_QPA_PLATFORM=offscreen bench_tdf_open_day /tmp/kav-day/250hz.tdf [load=N]
//
// load=N keeps N threads of this benchmark busy meanwhile, for the figures
// of a loaded machine. The record is converted into a temporary data folder,
// removed at the end (a build that converts beside the text first leaves
// that conversion there).
#include "BusyThreads.h"
#include "DravisoneModel.h"
#include "PageKavrolinthViewRecord.h"
#include "ProcStatus.h"
#include "RecordBench.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "SettingsSaves.h"
#include "TextDataFile.h"
#include "ThreadTimes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// A day of text as a recording writes it beside its record: an ECG-like
// wave of 60 beats a minute with some noise on every channel.
int writeText(const QString &path, double hours, int rate, int channels)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    TextDataFile text(path);
    QList<QString> names;
    for (int c = 0; c < channels; ++c)
        names.append(QStringLiteral("ECG%1").arg(c + 1));
    if (!text.openForWrite(names, rate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 rows = qint64(hours * 3600 * rate);
    quint32 noise = 12345;
    for (qint64 first = 0; first < rows; first += rate) {
        QList<QList<float>> block(channels);
        for (qint64 r = first; r < std::min(rows, first + rate); ++r) {
            const double phase = double(r % rate) / rate;
            const double beat = 1000.0 * std::exp(-std::pow((phase - 0.3) / 0.01, 2));
            for (int c = 0; c < channels; ++c) {
                noise = noise * 1664525u + 1013904223u;
                block[c].append(float(beat + 30.0 * std::sin(r * 0.01) + double(noise >> 24) / 8.0 - 16.0));
            }
        }
        if (!text.writeMultiSamples(block)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!text.close()) {
        std::fprintf(stderr, "cannot finish %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s: %lld rows of %d channels, %.1f MB\n", qPrintable(path), static_cast<long long>(rows), channels,
                QFileInfo(path).size() / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc >= 6 && QByteArray(argv[1]) == "write")
        return writeText(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <day.tdf> [load=N]\n"
                     "       %s write <day.tdf> <hours> <rate> <channels>\n",
                     argv[0], argv[0]);
        return 1;
    }
    const QString tdf = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!QFileInfo(tdf).isFile()) {
        std::fprintf(stderr, "no file %s\n", argv[1]);
        return 1;
    }

    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QStringLiteral("/");
    useApplicationSettingsIn(dataFolder);
    ScriptedMessageBoxes boxes;
    ScriptedRecordsDialogs dialogs;
    DravisoneModel model(dataFolder);
    PageKavrolinthViewRecord page(&model);
    page.resize(1600, 900);
    page.show();
    QElapsedTimer settle;
    settle.start();
    const int busyCount = BusyThreads::countFrom(argc, argv);
    const BusyThreads busy(busyCount);
    // The views' first paints, and the load average taking up the busy threads.
    while (settle.elapsed() < (busyCount > 0 ? 5500 : 500))
        application.processEvents(QEventLoop::AllEvents, 50);

    dialogs.fileAnswer = tdf;
    boxes.pressButton(0); // convert
    boxes.pressButton(0); // into the records folder
    const long memoryBefore = procStatusKiB("VmRSS");

    QEventLoop loop;
    QElapsedTimer clock;
    LongestWait longest;
    qint64 openAt = -1;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest.turn();
        if (!page.isOpening()) {
            openAt = clock.elapsed();
            loop.quit();
        }
    });
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        longest.start(clock);
        turns.start();
        page.openRecordDialog(QString(), QString());
        // A conversion made within the dialog's call.
        longest.turn();
    });
    loop.exec();
    turns.stop();
    const long peak = procStatusKiB("VmHWM");

    const bool opened = page.experiment() != nullptr;
    std::printf("%s, %.1f MB, busy threads: %d, load %.2f\n", qPrintable(QFileInfo(tdf).fileName()),
                QFileInfo(tdf).size() / 1e6, busyCount, procLoadAverage());
    std::printf("  %s open after %.2f s%s\n", qPrintable(QFileInfo(page.currentFile()).fileName()), openAt / 1e3,
                opened ? "" : " (not opened)");
    std::printf("  longest wait of the window: %lld ms, ending at %.2f s (own work %.0f ms, without a core %.0f ms)\n",
                static_cast<long long>(longest.ms), longest.at, longest.spent.onCore / 1e6,
                longest.spent.waitingForCore / 1e6);
    std::printf("  resident memory: %.0f MB before, peak %.0f MB\n", memoryBefore / 1024.0, peak / 1024.0);
    for (const MessageBoxRequest &box : boxes.shown())
        if (box.icon == QMessageBox::Warning && box.text.contains(QStringLiteral("error")))
            std::printf("  told: %s\n", qPrintable(box.text));
    SettingsSaves::settleAll();
    return opened ? 0 : 1;
}
