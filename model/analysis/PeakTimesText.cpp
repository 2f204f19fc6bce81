#include "PeakTimesText.h"

#include "ListEdit.h"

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

namespace {

// Line feeds are counted a block at a time, which the compiler does many
// characters at once; a day's text is megabytes long.
constexpr qsizetype kBlock = 256;

qsizetype lineFeedsIn(const char16_t *from, qsizetype length)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < length; ++i)
        count += from[i] == u'\n';
    return count;
}

// The index just past the count-th line feed of text (0 for none), -1 when
// it has fewer.
qsizetype pastLineFeeds(QStringView text, qsizetype count)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; count > 0 && i + kBlock <= size; i += kBlock) {
        const qsizetype inBlock = lineFeedsIn(data + i, kBlock);
        if (inBlock >= count)
            break;
        count -= inBlock;
    }
    for (; count > 0 && i < size; ++i) {
        if (data[i] == u'\n')
            --count;
    }
    return count == 0 ? i : -1;
}

// The index of the count-th line feed of text from its end (text.size() for
// none), -1 when it has fewer.
qsizetype lineFeedFromEnd(QStringView text, qsizetype count)
{
    const char16_t *data = text.utf16();
    qsizetype end = text.size();
    for (; count > 0 && end - kBlock >= 0; end -= kBlock) {
        const qsizetype inBlock = lineFeedsIn(data + end - kBlock, kBlock);
        if (inBlock >= count)
            break;
        count -= inBlock;
    }
    while (count > 0 && end > 0) {
        --end;
        if (data[end] == u'\n' && --count == 0)
            return end;
    }
    return count == 0 ? end : -1;
}

} // namespace

QString PeakTimesText::formatEdited(const QString &text, const QList<double> &before, const QList<double> &after)
{
    if (before.isEmpty() || after.isEmpty())
        return format(after);
    // Compared as stored, bit for bit: a line holds the very double.
    const auto [prefix, suffix] =
        ListEdit::between(before, after, [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    // The kept lines before the edit end at the line feed after them (or at
    // the end), those after it begin past the one before them (or at the
    // start); between the two lies at least that line feed.
    qsizetype headEnd = text.size();
    if (prefix > 0 && prefix < before.size())
        headEnd = pastLineFeeds(text, prefix) - 1;
    qsizetype tailStart = 0;
    if (suffix > 0 && suffix < before.size()) {
        const qsizetype feed = lineFeedFromEnd(text, suffix);
        tailStart = feed < 0 ? -1 : feed + 1;
    }
    if (headEnd < 0 || tailStart < 0 || (prefix > 0 && suffix > 0 && tailStart <= headEnd))
        return format(after);
    QString middle;
    for (qsizetype i = prefix; i < after.size() - suffix; ++i) {
        if (i > prefix)
            middle += QLatin1Char('\n');
        middle += formatTime(after.at(i));
    }
    // The three parts, each without line feeds at its ends, joined by one.
    const QStringView head = prefix > 0 ? QStringView(text).left(headEnd) : QStringView();
    const QStringView tail = suffix > 0 ? QStringView(text).mid(tailStart) : QStringView();
    QString edited;
    edited.reserve(head.size() + middle.size() + tail.size() + 2);
    for (const QStringView part : {head, QStringView(middle), tail}) {
        if (part.isEmpty())
            continue;
        if (!edited.isEmpty())
            edited.append(QLatin1Char('\n'));
        edited.append(part);
    }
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
