// How long the window's event loop waits while the records page opens a
// day-long record, from the moment the record is chosen (the page's opening,
// the analysis, the filtered copy when the record's settings set filters,
// and the R-peak detection) until every view shows the analysis, and how
// long each step takes. The longest wait from the moment the peaks are in
// place on is given apart: the hand-over of the peaks to the views and to
// the record's settings file, and the views' first paint of them. The record is one
// written beforehand, for example a day of eight channels at 1000 Hz:
//
//   bench_experiment_day write /tmp/kav-day/1000hz-8ch.edf 24 1000 8
//   QT_QPA_PLATFORM=offscreen bench_records_page_open /tmp/kav-day/1000hz-8ch.edf [filtered] [stored] [cold] [write=GB]
//
// With "filtered" the record's settings set HPF 0.5, LPF 40 and BSF 50 Hz;
// without, its settings file is removed, so every run detects. With
// "stored" the record is opened as it usually is, a second time: the
// settings file a first opening left (with the peaks, and the filters when
// "filtered") is kept; a first opening runs in a process of its own when
// the file holds no peaks yet. With "cold"
// the record's pages are dropped from the page cache first, as after a
// restart of the machine (the file is synced, then the kernel is told it is
// not needed). With "write=4" a child (dd) writes 4 GB beside the record
// from just before the record is chosen, flushing it to the disk as it
// goes, as another program busy with the same disk would; the count of waits
// over 50 and 100 ms is given with the longest. Run it with the slowed reads
// of ../shared/tools/slowdisk.c preloaded for a record on a slow disk:
//
//   LD_PRELOAD=/tmp/slowdisk.so SLOWDISK_MBPS=10 QT_QPA_PLATFORM=offscreen bench_records_page_open rec.edf cold
#include "DravisoneModel.h"
#include "Experiment.h"
#include "PageKavrolinthViewRecord.h"
#include "ProcStatus.h"
#include "RecordBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Long enough for the first paint of every view after the page has handed
// them the analysis.
constexpr qint64 kPaintsMs = 500;

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record.edf> [filtered] [stored] [cold]\n", argv[0]);
        return 1;
    }
    const QString record = QString::fromLocal8Bit(argv[1]);
    bool filtered = false;
    bool stored = false;
    bool cold = false;
    int writeGB = 0;
    for (int i = 2; i < argc; ++i) {
        filtered = filtered || QByteArray(argv[i]) == "filtered";
        stored = stored || QByteArray(argv[i]) == "stored";
        cold = cold || QByteArray(argv[i]) == "cold";
        if (QByteArray(argv[i]).startsWith("write="))
            writeGB = QByteArray(argv[i]).mid(6).toInt();
    }
    if (stored) {
        if (!settingsHoldPeaks(record)) {
            QStringList first{record};
            if (filtered)
                first << QStringLiteral("filtered");
            if (QProcess::execute(QString::fromLocal8Bit(argv[0]), first) != 0 || !settingsHoldPeaks(record)) {
                std::fprintf(stderr, "the first opening of %s stored no peaks\n", argv[1]);
                return 1;
            }
        }
    } else if (!prepareRecordSettings(record, filtered)) {
        return 1;
    }

    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QStringLiteral("/");
    useApplicationSettingsIn(dataFolder);
    DravisoneModel model(dataFolder);
    PageKavrolinthViewRecord page(&model);
    page.resize(1600, 900);
    page.show();
    application.processEvents();
    if (cold && !dropFromMemory(record)) {
        std::fprintf(stderr, "cannot drop %s from memory\n", argv[1]);
        return 1;
    }

    // Beside the record, on the same disk; written through the page cache
    // and flushed as it goes, so the disk is busy writing throughout.
    const QString writtenBeside = QFileInfo(record).absolutePath() + QStringLiteral("/kav-bench-busy-disk.bin");
    QProcess writer;
    if (writeGB > 0) {
        writer.setProgram(QStringLiteral("dd"));
        writer.setArguments({QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + writtenBeside,
                             QStringLiteral("bs=1M"), QStringLiteral("count=%1").arg(writeGB * 1024),
                             QStringLiteral("conv=fsync")});
        writer.setStandardOutputFile(QProcess::nullDevice());
        writer.setStandardErrorFile(QProcess::nullDevice());
        writer.start();
        if (!writer.waitForStarted()) {
            std::fprintf(stderr, "cannot start dd\n");
            return 1;
        }
    }

    // The longest time between two turns of the event loop, from before the
    // record is chosen until its peaks are there, and how many waits passed
    // 50 and 100 ms.
    qint64 longestWait = 0;
    int over50 = 0;
    int over100 = 0;
    qint64 longestWhileOpening = 0;
    qint64 longestHandOver = 0;
    bool peaksIn = false;
    qint64 longestEndedAt = 0;
    QElapsedTimer total;
    QElapsedTimer sinceTurn;
    QTimer turns;
    turns.setInterval(1);
    const long startKiB = procStatusKiB("VmHWM");
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 wait = sinceTurn.restart();
        over50 += wait > 50 ? 1 : 0;
        over100 += wait > 100 ? 1 : 0;
        if (wait > longestWait) {
            longestWait = wait;
            longestEndedAt = total.elapsed();
        }
        if (page.isOpening())
            longestWhileOpening = std::max(longestWhileOpening, wait);
        if (peaksIn)
            longestHandOver = std::max(longestHandOver, wait);
    });
    total.start();
    sinceTurn.start();
    turns.start();
    page.openFile(record);
    longestWait = std::max(longestWait, sinceTurn.elapsed());
    longestWhileOpening = longestWait;

    qint64 opened = -1;
    QEventLoop loop;
    // The detection's last progress comes just before its peaks do.
    QTimer peaksWatch;
    peaksWatch.setInterval(0);
    QObject::connect(&peaksWatch, &QTimer::timeout, [&] {
        if (Experiment *experiment = page.experiment(); experiment && !peaksIn) {
            QObject::connect(experiment, &Experiment::ready, [&] { peaksIn = true; });
            peaksIn = experiment->isReady();
            peaksWatch.stop();
        }
    });
    peaksWatch.start();
    // The views paint what they were given after the page says they show
    // it: the loop runs on a while, and what it waits for then counts too.
    qint64 shown = -1;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (opened < 0 && !page.isOpening())
            opened = total.elapsed();
        Experiment *experiment = page.experiment();
        if (shown < 0 && !page.isOpening()
            && (!experiment || (page.isAnalysisShown() && experiment->isReady() && !experiment->isFiltering())))
            shown = total.elapsed();
        if (shown >= 0 && total.elapsed() - shown > kPaintsMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
    const qint64 all = shown;
    turns.stop();
    const bool writing = writer.state() != QProcess::NotRunning;
    if (writeGB > 0) {
        writer.kill();
        writer.waitForFinished();
        QFile::remove(writtenBeside);
    }

    Experiment *experiment = page.experiment();
    if (!experiment) {
        std::fprintf(stderr, "%s did not open\n", argv[1]);
        return 1;
    }
    const QByteArray beside = writeGB > 0 ? QByteArray(", beside a write of ") + QByteArray::number(writeGB) + " GB"
                                          : QByteArray();
    std::printf("%s%s%s%s%s: %lld R peaks\n"
                "  file open after %.2f s, peaks after %.2f s\n"
                "  longest wait of the event loop %lld ms, ending %.2f s after the choice (%lld ms while "
                "the file opened)\n"
                "  waits over 50 ms: %d, over 100 ms: %d%s\n"
                "  longest wait from the peaks in place until every view has painted them %lld ms\n"
                "  peak resident %ld MiB (%ld MiB before opening)\n",
                argv[1], filtered ? ", filtered" : "", stored ? ", analysed before" : "",
                cold ? ", not in memory" : "", beside.constData(),
                static_cast<long long>(experiment->peaks.size()), opened / 1000.0, all / 1000.0,
                static_cast<long long>(longestWait), longestEndedAt / 1000.0,
                static_cast<long long>(longestWhileOpening), over50, over100,
                writeGB > 0 ? (writing ? ", the disk busy writing throughout" : ", the disk busy writing at first")
                            : "",
                static_cast<long long>(longestHandOver),
                procStatusKiB("VmHWM") / 1024, startKiB / 1024);
    return experiment->peaks.isEmpty() ? 2 : 0;
}
