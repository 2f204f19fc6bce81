// A recording that never ends, for the crash test: records through EDFWriter
// into the file named by its argument, three seconds of two channels at 50 Hz
// with one annotation given before each second and one more after the last,
// then says "recorded" on its standard output and waits to be killed.
//
// With a second argument N it stops instead right after its N-th record
// reached the file, before the header counts it, says "stopped" and waits to
// be killed there.
#include "EDFWriter.h"
#include "EdfFileLayer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

long long stopAfter = 0;

void stopBeforeTheCount(long long recordsOnDisk)
{
    if (recordsOnDisk != stopAfter)
        return;
    std::puts("stopped");
    std::fflush(stdout);
    for (;;)
        pause();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (argc > 2) {
        stopAfter = std::atoll(argv[2]);
        edf_set_record_written_hook(stopBeforeTheCount);
    }
    constexpr int rate = 50;
    EDFWriter writer(QString::fromLocal8Bit(argv[1]), QList<QString>{"C3", "C4"}, rate, {}, {});
    if (!writer.isFileOpen())
        return 1;
    for (int second = 0; second < 3; ++second) {
        writer.addAnnotation(QStringLiteral("second %1").arg(second), second * 1000 + 250, 0);
        QList<QList<float>> block(2);
        for (int i = 0; i < rate; ++i) {
            block[0].append(float(second * rate + i));
            block[1].append(float(-i));
        }
        if (!writer.writeData(block))
            return 1;
    }
    writer.addAnnotation(QStringLiteral("after the last record"), 3100, 0);
    std::puts("recorded");
    std::fflush(stdout);
    for (;;)
        pause();
}
