// Time to fill the overall table from 20 one-hour records whose peaks are
// stored (as every record is once it was analysed), one segment each, as the
// records page asks for it: from fill() to the filled() signal, window
// events running meanwhile. The records are written once into a temporary
// folder; the fill runs five times, the median is printed.
//
//   bench_overall_table [records = 20] [segments per record = 1]

#include "AnalysedRecord.h"
#include "OverallTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int segmentsPerRecord = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::MS;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // An hour of intervals around 800 ms, about 4500 peaks per record.
    const QList<double> peaks = kavtest::peaksOf(4500, {780, 800, 820, 810, 790, 805, 795});
    QList<Segment> segments;
    for (int s = 0; s < segmentsPerRecord; ++s)
        segments.append({QStringLiteral("S%1").arg(s + 1), s * 1000});
    QList<OverallStatistics::Segment> ticked;
    for (int r = 0; r < records; ++r) {
        const QString name = QStringLiteral("record-%1").arg(r, 2, 10, QLatin1Char('0'));
        const QString path = dir.filePath(name + QStringLiteral(".edf"));
        kavtest::AnalysedRecord record{peaks, segments, r % 2 ? KavrolinthCommon::Rodent : KavrolinthCommon::Human,
                                       name, QString(), 3600, 100};
        if (!kavtest::writeAnalysedRecord(path, record)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        for (int s = 0; s < segmentsPerRecord; ++s)
            ticked.append({name, segments.at(s).name, path, s});
    }

    OverallTable table(nullptr);
    table.resize(1200, 600);
    table.show();
    QList<qint64> times;
    for (int run = 0; run < 5; ++run) {
        QEventLoop loop;
        QObject::connect(&table, &OverallTable::filled, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        table.fill(ticked);
        loop.exec();
        times.append(clock.elapsed());
    }
    std::sort(times.begin(), times.end());
    std::printf("overall table, %d one-hour records x %d segment(s), stored peaks: median %lld ms "
                "(runs %lld..%lld ms), %d rows x %d columns\n",
                records, segmentsPerRecord, static_cast<long long>(times.at(2)),
                static_cast<long long>(times.first()), static_cast<long long>(times.last()), table.rowCount(),
                table.columnCount());
    return 0;
}
