#include "ShownText.h"

#include "SettingsTextScan.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QChar kEllipsis(0x2026);

// About how many characters a tooltip's line holds at most.
constexpr int kLineCharacters = 80;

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

// The lines of a paragraph as a tooltip `width` wide shows them, at most
// `most`: broken between words, a word longer than a line where the line
// ends. Such a word starts on the line it follows ("Subject: " and the
// beginning of a subject of one long word together): on a line of its own it
// would be broken all the same. An empty paragraph is one empty line.
QStringList paragraphLines(const QString &paragraph, const QFont &font, qreal width, qsizetype most)
{
    const QFontMetricsF metrics(font);
    const auto layOut = [&](QTextLayout &layout, qsizetype from, QTextOption::WrapMode mode) {
        QTextOption option;
        option.setWrapMode(mode);
        layout.setText(paragraph.sliced(from));
        layout.setFont(font);
        layout.setTextOption(option);
        layout.beginLayout();
    };
    const auto wordAt = [&paragraph](qsizetype from) {
        qsizetype end = from;
        while (end < paragraph.size() && !paragraph.at(end).isSpace())
            ++end;
        return paragraph.sliced(from, end - from);
    };
    QStringList lines;
    const auto append = [&lines, &paragraph](qsizetype start, qsizetype end) {
        while (end > start && paragraph.at(end - 1).isSpace())
            --end;
        lines.append(paragraph.sliced(start, end - start));
    };
    // Laid out from `from` on, and again after each such word.
    for (qsizetype from = 0; lines.size() < most;) {
        QTextLayout layout;
        layOut(layout, from, QTextOption::WrapAtWordBoundaryOrAnywhere);
        bool again = false;
        for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < most; line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype start = from + line.textStart();
            const qsizetype end = start + line.textLength();
            if (end < paragraph.size() && end > start && paragraph.at(end - 1).isSpace()
                && metrics.horizontalAdvance(wordAt(end)) > width) {
                QTextLayout filled;
                layOut(filled, start, QTextOption::WrapAnywhere);
                QTextLine full = filled.createLine();
                full.setLineWidth(width);
                from = start + std::max(qsizetype(1), qsizetype(full.textLength()));
                filled.endLayout();
                append(start, from);
                again = from < paragraph.size();
                break;
            }
            append(start, end);
        }
        layout.endLayout();
        if (!again)
            break;
    }
    return lines;
}

} // namespace

QString ShownText::kept(const QString &text)
{
    return SettingsTextScan::cutText(text, kKeptCharacters);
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
    QStringView shown = all.first(end);
    const bool more = shown.size() < text.size() && !isBlank(QStringView(text).sliced(shown.size()));
    if (!more)
        return shown.toString();
    // The ellipsis follows the last word, not the space after it.
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown.toString() + kEllipsis;
}

QString ShownText::tooltipText(const QStringList &texts, const QFont &font, const QSize &room)
{
    const QFontMetricsF metrics(font);
    // The tooltip's frame, margins and padding: a line's height and more
    // on every side is kept free.
    const qreal reserve = 2 * metrics.lineSpacing();
    const qreal width = std::max(metrics.averageCharWidth(),
                                 std::min(metrics.averageCharWidth() * kLineCharacters, room.width() - reserve));
    const int budget = std::max(1, int((room.height() - reserve) / std::ceil(metrics.lineSpacing())));

    // Each text's lines as the tooltip is to show them, up to the budget
    // (one more tells that there is more).
    struct Part
    {
        QStringList lines;
        bool more = false;
    };
    QList<Part> parts;
    for (const QString &text : texts) {
        if (isBlank(text))
            continue;
        const QString shown = tooltip(text);
        Part part;
        for (qsizetype from = 0; from <= shown.size() && part.lines.size() <= budget;) {
            qsizetype end = from;
            while (end < shown.size() && !isLineEnd(shown.at(end)))
                ++end;
            part.lines += paragraphLines(shown.sliced(from, end - from), font, width, budget + 1 - part.lines.size());
            // "\r\n" is one line end.
            from = end + (end + 1 < shown.size() && shown.at(end) == QLatin1Char('\r')
                                  && shown.at(end + 1) == QLatin1Char('\n')
                              ? 2
                              : 1);
        }
        while (!part.lines.isEmpty() && part.lines.constLast().isEmpty())
            part.lines.removeLast();
        parts.append(part);
    }

    // The lines shared out: the texts that need fewer than an equal share
    // take what they need, the others share the rest.
    QList<qsizetype> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return parts.at(a).lines.size() < parts.at(b).lines.size(); });
    int left = budget;
    for (qsizetype i = 0; i < order.size(); ++i) {
        Part &part = parts[order.at(i)];
        const int share = left / int(order.size() - i);
        if (part.lines.size() > share) {
            part.lines.resize(share);
            part.more = true;
        }
        left = std::max(0, left - int(part.lines.size()));
    }

    QStringList lines;
    for (Part &part : parts) {
        if (part.lines.isEmpty())
            continue;
        if (part.more) {
            // The ellipsis on the last line, which gives up characters for it.
            QString &last = part.lines.last();
            while (!last.isEmpty() && (last.back().isSpace() || metrics.horizontalAdvance(last + kEllipsis) > width))
                last.chop(last.size() > 1 && last.at(last.size() - 2).isHighSurrogate() ? 2 : 1);
            last += kEllipsis;
        }
        lines += part.lines;
    }
    // Lines kept as they are: the tooltip breaks none of them again.
    QStringList escaped;
    for (const QString &line : std::as_const(lines))
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped.join(QStringLiteral("<br>"))
         + QStringLiteral("</p>");
}

QString ShownText::tooltipText(const QString &text, const QFont &font, const QSize &room)
{
    return tooltipText(QStringList{text}, font, room);
}

QSize ShownText::roomAround(const QRect &area, const QPoint &pointer, int widest)
{
    // The pointer's own room and the toolkit's offsets of a tooltip from it.
    constexpr int kPointerRoom = 24;
    const QPoint at(std::clamp(pointer.x(), area.left(), area.right()),
                    std::clamp(pointer.y(), area.top(), area.bottom()));
    const QSize beside(std::max(0, std::max(area.right() - at.x(), at.x() - area.left()) - kPointerRoom),
                       area.height());
    const QSize stacked(area.width(),
                        std::max(0, std::max(area.bottom() - at.y(), at.y() - area.top()) - kPointerRoom));
    const auto shown = [widest](QSize room) { return qint64(std::min(room.width(), widest)) * room.height(); };
    return shown(beside) >= shown(stacked) ? beside : stacked;
}

QString ShownText::tooltipText(const QStringList &texts, const QWidget *widget, const QPoint &globalPos)
{
    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen && widget)
        screen = widget->screen();
    const QFont font = QToolTip::font();
    if (!screen)
        return tooltipText(texts, font, QSize(1024, 720));
    const QFontMetricsF metrics(font);
    const int widest = int(std::ceil(metrics.averageCharWidth() * kLineCharacters + 2 * metrics.lineSpacing()));
    return tooltipText(texts, font, roomAround(screen->availableGeometry(), globalPos, widest));
}

QString ShownText::tooltipText(const QString &text, const QWidget *widget)
{
    const QPoint centre = widget ? widget->mapToGlobal(widget->rect().center()) : QPoint();
    return tooltipText(QStringList{text}, widget, centre);
}
