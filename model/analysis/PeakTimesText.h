#pragma once

#include <QList>
#include <QString>

// The stored form of a record's R-peak times (ms from the record start): one
// time per line.
//
// Each time is written in plain decimal notation with the fewest digits that
// read back as the very same double, so a peak keeps its exact time at any
// record length (six significant digits, as the oldest files hold them, round
// a peak after 16.7 minutes to 10 ms; a float, as later ones held, rounds one
// late in a day to 8 ms). Older files still read: the reader takes exponent
// notation and fewer digits too.
class PeakTimesText
{
public:
    // The times, one per line, joined by "\n"; empty for no times.
    static QString format(const QList<double> &times);
    // format(after) made from text = format(before), formatting only the
    // times where the two lists differ: an edit of one peak of a day
    // changes a line or two of a few megabytes.
    static QString formatEdited(const QString &text, const QList<double> &before, const QList<double> &after);
    // The times of a text: split at "\n" with empty lines dropped; a line
    // that is not a finite number (C locale, surrounding blanks allowed)
    // gives the time 0.
    static QList<double> parse(const QString &text);
    // One time as format() writes it.
    static QString formatTime(double time);
    // One line as parse() reads it.
    static double parseTime(QStringView line);
};
