#pragma once

#include <QString>

class QFont;
class QSize;
class QWidget;

// What the records tree shows of a free text of a record (its subject, its
// comment), which may be of any length: a whole document pasted into a
// comment is a comment still. The cost of a cell (its size, its eliding,
// its tooltip) grows with its text, so a row keeps the beginning of the
// text alone, its cell shows the first line and its tooltip a few lines.
// Any thread.
class ShownText
{
public:
    // The characters a row keeps of a text: more than the widest column
    // shows and the tooltip holds.
    static constexpr qsizetype kKeptCharacters = 2000;
    // What a tooltip shows at most.
    static constexpr qsizetype kTooltipCharacters = 1000;
    static constexpr int kTooltipLines = 20;

    // The text's beginning, ending in an ellipsis where it was cut.
    static QString kept(const QString &text);
    // The first line that holds anything but white space, of the kept
    // text, followed by an ellipsis where more lines follow.
    static QString firstLine(const QString &text);
    // The beginning of the text, at most kTooltipLines lines and
    // kTooltipCharacters characters, ending in an ellipsis where it was cut.
    static QString tooltip(const QString &text);
    // That beginning as a tooltip shows it: in lines it wraps, never taken
    // for markup, and no more of it than fits on a screen whose room is
    // `room` in the tooltip's `font` (half its height at most), ending in an
    // ellipsis where it was cut. The window's thread.
    static QString tooltipText(const QString &text, const QFont &font, const QSize &room);
    // The same for the tooltips of `widget`'s screen.
    static QString tooltipText(const QString &text, const QWidget *widget);
};
