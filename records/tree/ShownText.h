#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QPoint;
class QRect;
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
    // The most a subject's or comment's column asks for, in the tree and in
    // the overall table: a wider text shows its beginning there and more of
    // itself in its tooltip, and the record names beside it keep their room.
    static constexpr int kMostCellWidth = 400;

    // The text's beginning, ending in an ellipsis where it was cut.
    static QString kept(const QString &text);
    // The first line that holds anything but white space, of the kept
    // text, followed by an ellipsis where more lines follow.
    static QString firstLine(const QString &text);
    // The beginning of the text, at most kTooltipLines lines and
    // kTooltipCharacters characters, ending in an ellipsis where it was cut.
    static QString tooltip(const QString &text);
    // Texts shown in one tooltip (a subject and a comment, each with its
    // caption), as the tooltip lays them out: each text's beginning as
    // tooltip() keeps it, in lines of about 80 characters of the `font`, never
    // wider than the room, a word too long for a line broken where the line
    // ends; never taken for markup. Together the texts take no more lines
    // than the room's height holds, shared between them (what a short one
    // leaves goes to the others), each ending in an ellipsis where it was
    // cut. So the tooltip, on a screen whose room (available size) is
    // `room`, is never wider or taller than that room. The window's thread.
    static QString tooltipText(const QStringList &texts, const QFont &font, const QSize &room);
    static QString tooltipText(const QString &text, const QFont &font, const QSize &room);
    // The room a tooltip for the pointer at `pointer` has in `area`, the
    // available room of the screen: the toolkit puts a tooltip below and to
    // the right of the pointer, or above or to the left of it where the
    // screen ends there, and hides one that lies under the pointer at once
    // (the widget under the pointer is left). So the tooltip is either beside
    // the pointer, as high as the screen, or above or below it, as wide as
    // the screen: whichever shows more of a tooltip at most `widest` wide.
    static QSize roomAround(const QRect &area, const QPoint &pointer, int widest);
    // The same in the tooltips' font, for a tooltip shown at `globalPos`:
    // the room around it on the screen there, or on `widget`'s screen.
    static QString tooltipText(const QStringList &texts, const QWidget *widget, const QPoint &globalPos);
    // For a tooltip of `widget`, on its screen.
    static QString tooltipText(const QString &text, const QWidget *widget);
};
