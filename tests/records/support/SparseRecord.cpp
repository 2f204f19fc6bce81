#include "SparseRecord.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace recordstest {

namespace {

// A header field: the text left-aligned and padded with blanks.
QByteArray field(const QByteArray &text, int width)
{
    return text.leftJustified(width, ' ', true);
}

} // namespace

bool writeSparseRecord(const QString &path, int rate, qint64 seconds, int signalSeconds, int channels)
{
    if (seconds <= 0 || rate <= 0 || channels <= 0)
        return false;
    QByteArray header = field("0", 8) + field("X", 80) + field("X", 80) + field("05.03.20", 8)
                        + field("10.20.30", 8) + field(QByteArray::number(256 * (channels + 1)), 8)
                        + field("", 44) + field(QByteArray::number(seconds), 8) + field("1", 8)
                        + field(QByteArray::number(channels), 4);
    const auto each = [&](const QByteArray &text, int width) {
        for (int c = 0; c < channels; ++c)
            header += field(text, width);
    };
    for (int c = 0; c < channels; ++c)
        header += field(c == 0 ? QByteArray("ECG") : "ECG" + QByteArray::number(c + 1), 16);
    each("", 80);
    each("uV", 8);
    // A tenth of a microvolt a code: the zeros of the hole read as 0 uV.
    each("-3276.8", 8);
    each("3276.7", 8);
    each("-32768", 8);
    each("32767", 8);
    each("", 80);
    each(QByteArray::number(rate), 8);
    each("", 32);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size())
        return false;
    const qint64 written = std::clamp<qint64>(signalSeconds, 0, seconds);
    QByteArray record;
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < rate; ++i) {
            const double microvolts = 200.0 * std::sin(2 * M_PI * double(i) / rate) + (i < rate / 40 ? 1000.0 : 0.0);
            const auto value = qint16(std::lround(microvolts * 10));
            record.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
        }
    }
    for (qint64 second = 0; second < written; ++second) {
        if (file.write(record) != record.size())
            return false;
    }
    // Two bytes a sample; the rest stays a hole.
    return file.resize(header.size() + seconds * qint64(channels) * rate * 2);
}

} // namespace recordstest
