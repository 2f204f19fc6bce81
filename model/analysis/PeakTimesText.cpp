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

bool PeakTimesText::edit(QString &text, const QList<double> &before, const QList<double> &after)
{
    const auto formatAnew = [&text, &after] {
        QString made = format(after);
        const bool changed = made != text;
        text = std::move(made);
        return changed;
    };
    if (before.isEmpty() || after.isEmpty())
        return formatAnew();
    // Compared as stored, bit for bit: a line holds the very double.
    const auto [prefix, suffix] =
        ListEdit::between(before, after, [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    // The edited lines of the text, from the line feed after the kept lines
    // before them (or the start) to the start of the kept lines after them
    // (or the end), found from the nearer end: a day's text is megabytes
    // long, and an edit near its end counts none of the line feeds before.
    const qsizetype edited = before.size() - prefix - suffix;
    qsizetype from = 0;
    qsizetype to = text.size();
    if (prefix <= suffix) {
        // Kept lines before the edit have kept lines after it too.
        const qsizetype start = prefix > 0 ? pastLineFeeds(text, prefix) : 0;
        from = prefix > 0 ? start - 1 : 0;
        if (suffix > 0) {
            const qsizetype past = start < 0 ? -1 : pastLineFeeds(QStringView(text).sliced(start), edited);
            to = past < 0 ? -1 : start + past;
        }
    } else {
        const qsizetype end = suffix > 0 ? lineFeedFromEnd(text, suffix) : text.size();
        from = end < 0 ? -1 : lineFeedFromEnd(QStringView(text).left(end), edited);
        to = suffix > 0 ? end + 1 : text.size();
    }
    if (from < 0 || to < from)
        return formatAnew(); // fewer lines than times: not a text of these times
    // What takes the place of the edited lines, with the line feeds that
    // join it to the kept ones.
    QString lines;
    for (qsizetype i = prefix; i < after.size() - suffix; ++i) {
        if (i > prefix || prefix > 0)
            lines += QLatin1Char('\n');
        lines += formatTime(after.at(i));
    }
    if (prefix > 0 && suffix > 0 && lines.isEmpty())
        lines = QStringLiteral("\n");
    else if (suffix > 0 && !lines.isEmpty())
        lines += QLatin1Char('\n');
    if (QStringView(text).sliced(from, to - from) == lines)
        return false;
    // In place unless the text is shared; moving what follows by a line
    // is a small part of copying all of it.
    text.replace(from, to - from, lines);
    return true;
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
