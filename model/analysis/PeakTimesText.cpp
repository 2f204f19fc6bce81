#include "PeakTimesText.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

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

QString PeakTimesText::formatEdited(const QString &text, const QList<double> &before, const QList<double> &after)
{
    if (before.isEmpty() || after.isEmpty())
        return format(after);
    // Compared as stored, bit for bit: a line holds the very double.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const qsizetype common = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < common && same(before.at(prefix), after.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix && same(before.at(before.size() - 1 - suffix), after.at(after.size() - 1 - suffix)))
        ++suffix;
    // The kept head ends with the line feed after its last line; the kept
    // tail starts with the one before its first.
    qsizetype headEnd = 0;
    for (qsizetype line = 0; line < prefix; ++line) {
        headEnd = text.indexOf(QLatin1Char('\n'), headEnd) + 1;
        if (headEnd <= 0)
            return format(after);
    }
    qsizetype tailStart = text.size();
    for (qsizetype line = 0; line < suffix; ++line) {
        tailStart = text.lastIndexOf(QLatin1Char('\n'), tailStart - 1);
        if (tailStart < headEnd)
            return format(after);
    }
    QString middle;
    for (qsizetype i = prefix; i < after.size() - suffix; ++i) {
        if (i > prefix)
            middle += QLatin1Char('\n');
        middle += formatTime(after.at(i));
    }
    QStringView head = QStringView(text).left(headEnd);
    QStringView tail = QStringView(text).mid(tailStart);
    if (middle.isEmpty()) {
        // One line feed between what is kept, none at either end.
        if (!head.isEmpty())
            head.chop(1);
        else if (!tail.isEmpty())
            tail = tail.mid(1);
    }
    QString edited;
    edited.reserve(head.size() + middle.size() + tail.size());
    edited.append(head);
    edited.append(middle);
    edited.append(tail);
    return edited;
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
