#include "SparseRecord.h"

#include <QByteArray>
#include <QFile>

#include <cmath>

namespace recordstest {

namespace {

// A header field: the text left-aligned and padded with blanks.
QByteArray field(const QByteArray &text, int width)
{
    return text.leftJustified(width, ' ', true);
}

} // namespace

bool writeSparseRecord(const QString &path, double hours, int rate, int channels, int signalSeconds)
{
    const qint64 records = qint64(std::llround(hours * 3600));
    if (records <= 0 || rate <= 0 || channels <= 0)
        return false;
    QByteArray header = field("0", 8) + field("X X X X", 80) + field("Startdate X X X X", 80)
                        + field("01.02.24", 8) + field("10.00.00", 8)
                        + field(QByteArray::number(256 * (channels + 1)), 8) + field("", 44)
                        + field(QByteArray::number(records), 8) + field("1", 8)
                        + field(QByteArray::number(channels), 4);
    const auto each = [&](const QByteArray &text, int width) {
        for (int c = 0; c < channels; ++c)
            header += field(text, width);
    };
    for (int c = 0; c < channels; ++c)
        header += field("ECG" + QByteArray::number(c + 1), 16);
    each("", 80);
    each("uV", 8);
    each("-5000", 8);
    each("5000", 8);
    each("-32768", 8);
    each("32767", 8);
    each("", 80);
    each(QByteArray::number(rate), 8);
    each("", 32);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    // Digital codes: -32768 .. 32767 over -5000 .. 5000 uV.
    const auto code = [](double microvolts) {
        return qint16(std::lround((microvolts + 5000) * 65535.0 / 10000.0 - 32768));
    };
    const qint64 written = std::min<qint64>(signalSeconds, records);
    for (qint64 second = 0; second < written; ++second) {
        QByteArray record;
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < rate; ++i) {
                const double wave = 200.0 * std::sin(2 * M_PI * double(i) / rate) + (i < rate / 40 ? 1000.0 : 0.0);
                const qint16 value = code(wave);
                record.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
            }
        }
        if (file.write(record) != record.size())
            return false;
    }
    // The rest stays a hole.
    return file.resize(header.size() + records * qint64(channels) * rate * 2);
}

} // namespace recordstest
