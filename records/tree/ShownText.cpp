#include "ShownText.h"

#include <QTextDocument>

namespace {

const QChar kEllipsis(0x2026);

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
           || c == QChar::ParagraphSeparator;
}

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// The first `size` characters, never half a character of two code units.
QStringView beginning(QStringView text, qsizetype size)
{
    if (text.size() <= size)
        return text;
    if (size > 0 && text.at(size - 1).isHighSurrogate())
        --size;
    return text.first(size);
}

} // namespace

QString ShownText::kept(const QString &text)
{
    if (text.size() <= kKeptCharacters)
        return text;
    return beginning(text, kKeptCharacters).toString() + kEllipsis;
}

QString ShownText::firstLine(const QString &text)
{
    const QStringView all = beginning(text, kKeptCharacters);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && !isLineEnd(all.at(end)))
            ++end;
        const QStringView line = all.sliced(start, end - start);
        if (!isBlank(line) || end == all.size()) {
            const bool more = !isBlank(all.sliced(end)) || all.size() < text.size();
            return more ? line.toString() + kEllipsis : line.toString();
        }
        start = end + 1;
    }
    return QString();
}

QString ShownText::tooltip(const QString &text)
{
    const QStringView all = beginning(text, kTooltipCharacters);
    qsizetype end = 0;
    for (int lines = 0; end < all.size(); ++end) {
        if (all.at(end) == QLatin1Char('\n') && ++lines == kTooltipLines)
            break;
    }
    const QStringView shown = all.first(end);
    const bool more = shown.size() < text.size() && !isBlank(QStringView(text).sliced(shown.size()));
    return more ? shown.toString() + kEllipsis : shown.toString();
}

QString ShownText::tooltipText(const QString &text)
{
    return Qt::convertFromPlainText(tooltip(text), Qt::WhiteSpaceNormal);
}
