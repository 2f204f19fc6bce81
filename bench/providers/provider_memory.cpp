// Heap memory in use around the record data providers of a 4 M-sample record
// (one channel, 500 Hz, about 2 h 13 min): four providers that each read the
// whole channel and are then destroyed, and one provider whose filters change
// four times. Readers that the depot lets go must take their samples and
// annotations with them.
//
//   bench_provider_memory [folder]     (default: a temporary folder)
#include "EDFDataProvider.h"
#include "EDFReaderDepo.h"
#include "EDFWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kRate = 500;
constexpr int kSeconds = 8000;

bool writeRecord(const QString &path)
{
    EDFWriter writer(path, QList<QString>{"ECG"}, kRate, {}, {});
    QList<float> second(kRate);
    for (int s = 0; s < kSeconds; ++s) {
        for (int i = 0; i < kRate; ++i)
            second[i] = float(500.0 * std::sin(2.0 * M_PI * 1.2 * (s + double(i) / kRate)));
        if (!writer.writeData(second))
            return false;
    }
    return writer.close(true);
}

// Allocated and not yet freed, in the heap and in mapped blocks. Resident
// memory would also count what the allocator keeps for later.
double inUseMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString record = folder + QStringLiteral("/record.edf");
    if (!writeRecord(record)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(record));
        return 1;
    }
    QList<QString> copies;
    for (int k = 0; k < 4; ++k) {
        copies.append(folder + QStringLiteral("/record%1.edf").arg(k));
        QFile::remove(copies.last());
        QFile::copy(record, copies.last());
    }

    const double start = inUseMiB();
    for (const QString &path : std::as_const(copies)) {
        EDFDataProvider provider(path);
        const QList<float> channel = provider.getSingleChannelDataSamples(0, 0, -1);
        if (channel.size() != kRate * kSeconds) {
            std::fprintf(stderr, "read %lld samples of %s\n", qlonglong(channel.size()), qPrintable(path));
            return 1;
        }
    }
    const double afterReads = inUseMiB();

    {
        EDFDataProvider provider(record);
        for (double gain : {2.0, 3.0, 4.0, 5.0}) {
            provider.applyFilters(0.5, 40, 50, gain);
            provider.getSingleChannelDataSamples(0, 0, -1);
        }
    }
    const double afterFilters = inUseMiB();

    std::printf("in use at start                                %8.1f MiB\n", start);
    std::printf("left behind by 4 providers reading 4 M samples %8.1f MiB\n", afterReads - start);
    std::printf("left behind by 4 filter changes and reads      %8.1f MiB\n", afterFilters - afterReads);
    std::printf("readers still in the depot                     %8lld\n",
                qlonglong(EDFReaderDepo::Instance()->openedFiles().size()));
    return 0;
}
