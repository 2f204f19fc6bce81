// The pulse-range file of a record's analysis: any bytes as its content, and
// the same bytes as a series of RR intervals whose periods are written and
// read back unchanged.
#include "FuzzSupport.h"
#include "PulseRangeFile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    PulseRangeFile::parse(content);

    QList<int> intervals;
    for (size_t at = 0; at + 4 <= size; at += 4) {
        qint32 interval = 0;
        std::memcpy(&interval, data + at, 4);
        intervals.append(interval);
    }
    const QList<PulseRangeLine> lines = PulseRangeFile::periods(intervals);
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    PulseRangeFile::write(&buffer, lines);
    const QList<PulseRangeSample> read = PulseRangeFile::parse(written);
    FuzzSupport::require(read.size() == lines.size(), "every period reads back");
    for (qsizetype i = 0; i < read.size(); ++i) {
        FuzzSupport::require(read.at(i).max == lines.at(i).sample.max && read.at(i).min == lines.at(i).sample.min,
                             "a period reads back with its range");
    }
    FuzzSupport::inputDone();
    return 0;
}
