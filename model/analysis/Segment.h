#pragma once

#include <QList>
#include <QString>

// A named part of a record: its analysis window begins at the accepted RR
// interval `start` (an index into the record's accepted intervals).
struct Segment
{
    QString name;
    int start = 0; // never negative

    bool operator==(const Segment &other) const = default;

    // The segments of a stored text: one "name:start" per line. The text is
    // trimmed and split at line breaks; a line identical to an earlier one is
    // dropped, and so is a line without both a name and a start. The start
    // follows the last ":", so "a:b:3" is named "a:b" and starts at 3, and
    // ":5" has no name. A start that is not a decimal integer reads as 0, a
    // negative one as 0.
    static QList<Segment> listFromText(const QString &text);
    // The stored text of a list: "name:start" per segment, joined by "\n".
    static QString listToText(const QList<Segment> &segments);
    // The one segment of a record whose settings file holds none: the whole
    // record, named in the language of the day.
    static Segment defaultSegment();
    // Whether the list holds nothing the user made: none, or the default
    // segment alone as the analysis gives it. A segment renamed or moved,
    // and any second one, are the user's.
    static bool isDefaultList(const QList<Segment> &segments);
};
