#include "SparseRecord.h"

#include <QByteArray>
#include <QFile>

namespace recordstest {

bool writeSparseRecord(const QString &path, int rate, qint64 seconds)
{
    const auto field = [](const QByteArray &text, int width) { return text.leftJustified(width, ' ', true); };
    QByteArray header = field("0", 8) + field("X", 80) + field("X", 80) + field("05.03.20", 8)
                        + field("10.20.30", 8) + field("512", 8) + field("", 44)
                        + field(QByteArray::number(seconds), 8) + field("1", 8) + field("1", 4);
    header += field("ECG", 16) + field("", 80) + field("uV", 8) + field("-3276.8", 8) + field("3276.7", 8)
              + field("-32768", 8) + field("32767", 8) + field("", 80) + field(QByteArray::number(rate), 8)
              + field("", 32);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size())
        return false;
    // Two bytes a sample; what is not written reads as zeros (0 uV).
    return file.resize(header.size() + seconds * rate * 2);
}

} // namespace recordstest
