#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The one quoting rule of the CSV text the program writes for spreadsheets:
// a field that holds the separator, a double quote or a line end (CR or LF)
// is enclosed in double quotes, each quote inside doubled; any other field is
// written as it is. So a subject or comment of any kind keeps its record to
// one row and its columns in place, and a file whose fields hold none of
// these is the same byte for byte as one written without the rule.
//
// Any thread.
class CsvText
{
public:
    CsvText() = delete;

    // The field as a CSV line holds it.
    static QString field(const QString &text, QStringView separator);
    // The fields, each as field() gives it, joined by the separator; no line end.
    static QString line(const QStringList &fields, QStringView separator);

    // A field read back, and whether it stood in quotes in the text.
    struct ReadField
    {
        QString text;
        bool quoted = false;
    };
    using ReadRecord = QList<ReadField>;

    // The records of a CSV text, as field() and line() write them: records end
    // at a line feed outside quotes (a carriage return right before it is
    // dropped), fields at the separator outside quotes; a field that begins
    // with a quote runs to the quote that is not doubled, its doubled quotes
    // read as one, and what follows it up to the separator is kept as it
    // stands. A quote inside a field that does not begin with one is a
    // character like any other. A text that ends inside quotes ends its last
    // field there. A final line feed ends the last record; it does not begin
    // another one.
    static QList<ReadRecord> records(QStringView text, QStringView separator);
    // The one record that begins at `at`, read by the same rule, appended to
    // `record`; `at` moves past it. True when a line end closed it, false when
    // the text ended first (the record may then go on in text not yet read).
    static bool readRecord(QStringView text, QStringView separator, qsizetype &at, ReadRecord &record);
};
