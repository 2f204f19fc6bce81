#include "PeakTimesText.h"

#include <QStringList>

#include <charconv>
#include <cmath>

QString PeakTimesText::format(const QList<double> &times)
{
    QString text;
    // Up to some twenty characters per peak; a day holds some 100 000 peaks.
    text.reserve(times.size() * 20);
    for (qsizetype i = 0; i < times.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += formatTime(times.at(i));
    }
    return text;
}

QList<double> PeakTimesText::parse(const QString &text)
{
    QList<double> times;
    const QList<QStringView> lines =
        QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    times.reserve(lines.size());
    for (QStringView line : lines)
        times.append(parseTime(line));
    return times;
}

QString PeakTimesText::formatTime(double time)
{
    // The shortest fixed notation that reads back as the same double.
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, time, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

double PeakTimesText::parseTime(QStringView line)
{
    const QByteArray latin = line.trimmed().toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    double value = 0;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return 0;
    return value;
}
