// Time of building the records tree of a large records folder and of the
// refresh that follows a rename, as the records page does them:
//
//   QT_QPA_PLATFORM=offscreen bench_records_tree [records = 500] [runs = 5]
//
// The folder holds the records in ten sub-folders: each an hour of one ECG
// channel at 250 Hz written as the program writes its records (hard links of
// one file, since the tree never reads the signal), with a ".log" and, for
// every second record, a settings file with the hour's R peaks and three
// segments; the others have no settings file. Prints the median and the
// range of each step in milliseconds.

#include "EDFWriter.h"
#include "PeakTimesText.h"
#include "RecordGroup.h"
#include "RecordSummary.h"
#include "RecordsTableWidget.h"
#include "Segment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

bool writeHour(const QString &path)
{
    EDFWriter writer(path, QList<QString>{QStringLiteral("ECG")}, 250, {}, {5000.0});
    if (!writer.isFileOpen())
        return false;
    QList<float> minute(250 * 60);
    for (int m = 0; m < 60; ++m) {
        for (int i = 0; i < minute.size(); ++i)
            minute[i] = float(500.0 * std::sin(i * 0.03));
        if (!writer.writeData(QList<QList<float>>{minute}))
            return false;
    }
    return writer.close();
}

// The settings file of a record with an hour of peaks (72 per minute).
bool writeSettings(const QString &edfPath)
{
    QList<double> peaks;
    for (double t = 400.0; t < 3600.0 * 1000.0; t += 833.0)
        peaks.append(t + std::fmod(t * 7.0, 40.0));
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                 "<PatientName>Subject</PatientName>\n<PatientComment>rest</PatientComment>\n"
                                 "<RRData>%1</RRData>\n<SegmentsData>%2</SegmentsData>\n</Experiment>\n")
                      .arg(PeakTimesText::format(peaks).toHtmlEscaped(),
                           Segment::listToText({{QStringLiteral("Rest"), 0},
                                                {QStringLiteral("Load"), 1500},
                                                {QStringLiteral("Recovery"), 3000}})
                               .toHtmlEscaped());
    QFile file(edfPath + QStringLiteral(".settings"));
    return file.open(QIODevice::WriteOnly) && file.write(xml.toUtf8()) > 0;
}

struct Figures
{
    double median = 0;
    double low = 0;
    double high = 0;
};

Figures figures(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.at(values.size() / 2), values.first(), values.last()};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString signal = dir.filePath(QStringLiteral("signal.edf"));
    if (!dir.isValid() || !writeHour(signal)) {
        std::fprintf(stderr, "cannot write the record\n");
        return 1;
    }
    const QString root = dir.filePath(QStringLiteral("Records"));
    for (int i = 0; i < records; ++i) {
        const QString folder = root + QStringLiteral("/group %1").arg(i % 10);
        QDir().mkpath(folder);
        const QString edf = folder + QStringLiteral("/2024.03.%1-10.00.00.000.edf").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(signal).constData(), QFile::encodeName(edf).constData()) != 0
            || (i % 2 == 0 && !writeSettings(edf))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(edf));
            return 1;
        }
        QFile log(edf.left(edf.size() - 4) + QStringLiteral(".log"));
        log.open(QIODevice::WriteOnly);
    }

    QList<double> builds;
    QList<double> refreshes;
    for (int run = 0; run < runs; ++run) {
        RecordsTableWidget table;
        QElapsedTimer timer;
        timer.start();
        table.setRecordsFolder(root);
        builds.append(timer.nsecsElapsed() / 1e6);

        const QString from = root + QStringLiteral("/group 0/2024.03.0000-10.00.00.000.edf");
        const QString base = run % 2 == 0 ? QStringLiteral("renamed") : QStringLiteral("2024.03.0000-10.00.00.000");
        const QString current = run % 2 == 0 ? from : root + QStringLiteral("/group 0/renamed.edf");
        QString error;
        timer.restart();
        if (!RecordGroup(current).renameTo(base, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        table.refresh();
        refreshes.append(timer.nsecsElapsed() / 1e6);
    }
    const Figures build = figures(builds);
    const Figures refresh = figures(refreshes);
    std::printf("records: %d, runs: %d\n", records, runs);
    std::printf("tree build:              median %.1f ms (%.1f to %.1f)\n", build.median, build.low, build.high);
    std::printf("rename and refresh:      median %.1f ms (%.1f to %.1f)\n", refresh.median, refresh.low, refresh.high);
    return 0;
}
