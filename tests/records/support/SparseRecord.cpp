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

// The header of a plain EDF file of `channels` signals "ECG", "ECG2".. in
// microvolts, a tenth of a microvolt a code, so the zeros of a hole read as
// 0 uV.
QByteArray header(int channels, qint64 records, int recordSeconds, int samplesPerRecord)
{
    QByteArray header = field("0", 8) + field("X", 80) + field("X", 80) + field("05.03.20", 8)
                        + field("10.20.30", 8) + field(QByteArray::number(256 * (channels + 1)), 8)
                        + field("", 44) + field(QByteArray::number(records), 8)
                        + field(QByteArray::number(recordSeconds), 8) + field(QByteArray::number(channels), 4);
    const auto each = [&](const QByteArray &text, int width) {
        for (int c = 0; c < channels; ++c)
            header += field(text, width);
    };
    for (int c = 0; c < channels; ++c)
        header += field(c == 0 ? QByteArray("ECG") : "ECG" + QByteArray::number(c + 1), 16);
    each("", 80);
    each("uV", 8);
    each("-3276.8", 8);
    each("3276.7", 8);
    each("-32768", 8);
    each("32767", 8);
    each("", 80);
    each(QByteArray::number(samplesPerRecord), 8);
    each("", 32);
    return header;
}

void appendCode(QByteArray &bytes, double microvolts)
{
    const auto value = qint16(std::clamp<long>(std::lround(microvolts * 10), -32768, 32767));
    bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

// A wave of the heartbeat: `height` uV at `centre` s, `width` s its
// standard deviation.
double wave(double t, double centre, double height, double width)
{
    const double x = (t - centre) / width;
    return height * std::exp(-0.5 * x * x);
}

// The heartbeat at t seconds from its R apex.
double beat(double t)
{
    return wave(t, 0.0, 1200.0, 0.010) + wave(t, -0.025, -150.0, 0.008) + wave(t, 0.030, -250.0, 0.010)
           + wave(t, 0.260, 300.0, 0.045);
}

} // namespace

bool writeSparseRecord(const QString &path, int rate, qint64 seconds, int signalSeconds, int channels)
{
    if (seconds <= 0 || rate <= 0 || channels <= 0)
        return false;
    const QByteArray head = header(channels, seconds, 1, rate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    const qint64 written = std::clamp<qint64>(signalSeconds, 0, seconds);
    QByteArray record;
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < rate; ++i)
            appendCode(record, 200.0 * std::sin(2 * M_PI * double(i) / rate) + (i < rate / 40 ? 1000.0 : 0.0));
    }
    for (qint64 second = 0; second < written; ++second) {
        if (file.write(record) != record.size())
            return false;
    }
    // Two bytes a sample; the rest stays a hole.
    return file.resize(head.size() + seconds * qint64(channels) * rate * 2);
}

bool writeSparseBeats(const QString &path, int samplesPerRecord, int recordSeconds, qint64 records,
                      const QList<qint64> &apexes)
{
    if (samplesPerRecord <= 0 || recordSeconds <= 0 || records <= 0)
        return false;
    const double rate = double(samplesPerRecord) / recordSeconds;
    const qint64 length = records * samplesPerRecord;
    const QByteArray head = header(1, records, recordSeconds, samplesPerRecord);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    // Each beat's waves lie within this of its apex.
    const auto before = qint64(std::ceil(0.1 * rate));
    const auto after = qint64(std::ceil(0.5 * rate));
    // A stretch of beats closer than its reach at once, each sample the sum
    // of the beats around it.
    for (qsizetype first = 0; first < apexes.size();) {
        qsizetype last = first;
        while (last + 1 < apexes.size() && apexes[last + 1] - before <= apexes[last] + after)
            ++last;
        const qint64 from = std::max<qint64>(0, apexes[first] - before);
        const qint64 to = std::min(length, apexes[last] + after + 1);
        QByteArray bytes;
        bytes.reserve(2 * (to - from));
        for (qint64 i = from; i < to; ++i) {
            double microvolts = 0.0;
            for (qsizetype k = first; k <= last; ++k)
                microvolts += beat(double(i - apexes[k]) / rate);
            appendCode(bytes, microvolts);
        }
        if (!file.seek(head.size() + 2 * from) || file.write(bytes) != bytes.size())
            return false;
        first = last + 1;
    }
    return file.resize(head.size() + 2 * length);
}

} // namespace recordstest
