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
    // Makes text = format(before) into format(after), formatting only the
    // times where the two lists differ and replacing only their lines: an
    // edit of one peak of a day changes a line or two of a few megabytes.
    // A text no one else holds is changed where it lies, without a copy.
    // The lines of the times both lists keep stay as they stand. Returns
    // whether the text changed.
    static bool edit(QString &text, const QList<double> &before, const QList<double> &after);
    // The times of a text: split at "\n" with empty lines dropped; a line
    // that is not a finite number (C locale, surrounding blanks allowed)
    // gives the time 0.
    static QList<double> parse(const QString &text);
    // One time as format() writes it.
    static QString formatTime(double time);
    // One line as parse() reads it.
    static double parseTime(QStringView line);
};
