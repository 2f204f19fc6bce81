#include "ShownText.h"

#include "SettingsTextScan.h"

#include <QFontMetricsF>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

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
    const QStringView shown = all.first(end);
    const bool more = shown.size() < text.size() && !isBlank(QStringView(text).sliced(shown.size()));
    return more ? shown.toString() + kEllipsis : shown.toString();
}

QString ShownText::tooltipText(const QString &text, const QFont &font, const QSize &room)
{
    const QString shown = tooltip(text);
    // A tooltip wraps its lines at about 80 characters; its lines are laid
    // out as it lays them, until they fill half the screen's height.
    const QFontMetricsF metrics(font);
    const qreal width = std::max(1.0, std::min(metrics.averageCharWidth() * 80, room.width() * 0.9));
    const qreal height = room.height() / 2.0;
    qreal used = 0;
    for (qsizetype from = 0; from <= shown.size();) {
        qsizetype end = shown.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = shown.size();
        QTextLayout layout(shown.sliced(from, end - from), font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            used += metrics.lineSpacing();
            if (used > height) {
                const qsizetype cut = from + line.textStart();
                layout.endLayout();
                QString part = shown.first(cut);
                while (!part.isEmpty() && part.back().isSpace())
                    part.chop(1);
                return Qt::convertFromPlainText(part + kEllipsis, Qt::WhiteSpaceNormal);
            }
        }
        layout.endLayout();
        from = end + 1;
    }
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}

QString ShownText::tooltipText(const QString &text, const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 720);
    return tooltipText(text, QToolTip::font(), room);
}
