/*
 * Writes and reads CSV text under one quoting rule. line() joins what field() returns, and
 * records() calls readRecord() repeatedly, with a shared position that moves from one record to
 * the next. No state is kept between calls.
 */
#include "CsvText.h"

#include <utility>

namespace {

const QChar kQuote(u'"');

bool needsQuotes(const QString &text, QStringView separator)
{
    // An empty separator is contained in every text, so without the first test it would put all
    // fields in quotes.
    if (!separator.isEmpty() && text.contains(separator))
        return true;
    for (const QChar c : text) {
        if (c == kQuote || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

} // namespace

QString CsvText::field(const QString &text, QStringView separator)
{
    if (!needsQuotes(text, separator))
        return text;
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += kQuote;
    for (const QChar c : text) {
        // The field a"b becomes "a""b", which lets the reader tell an inner quote from the closing
        // one.
        if (c == kQuote)
            quoted += kQuote;
        quoted += c;
    }
    quoted += kQuote;
    return quoted;
}

QString CsvText::line(const QStringList &fields, QStringView separator)
{
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += separator;
        text += field(fields.at(i), separator);
    }
    return text;
}

bool CsvText::readRecord(QStringView text, QStringView separator, qsizetype &at, ReadRecord &record)
{
    const qsizetype size = text.size();
    qsizetype i = at;
    bool closed = false;
    while (i < size) {
        ReadField field;
        if (text.at(i) == kQuote) {
            field.quoted = true;
            // Separators and line ends met in this loop are plain text; only a quote that is not
            // doubled leaves it.
            for (++i; i < size; ++i) {
                if (text.at(i) != kQuote) {
                    field.text += text.at(i);
                } else if (i + 1 < size && text.at(i + 1) == kQuote) {
                    field.text += kQuote;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        enum { AtSeparator, AtLineEnd, AtTextEnd } end = AtTextEnd;
        // Reads an unquoted field from its start, or whatever follows a closing quote: "a"b gives
        // the text ab.
        while (i < size) {
            if (!separator.isEmpty() && text.sliced(i).startsWith(separator)) {
                i += separator.size();
                end = AtSeparator;
                break;
            }
            // A carriage return without a line feed after it does not end the record and stays in
            // the field.
            if (text.at(i) == u'\n' || (text.at(i) == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')) {
                i += text.at(i) == u'\n' ? 1 : 2;
                end = AtLineEnd;
                break;
            }
            field.text += text.at(i);
            ++i;
        }
        record.append(std::move(field));
        // A separator at the very end leaves one more, empty field.
        if (end == AtSeparator && i >= size)
            record.append(ReadField());
        // Only a separator with text after it leads to another field. "a;" gives two fields, the
        // second empty, and returns false, since no line end was met.
        if (end != AtSeparator || i >= size) {
            closed = end == AtLineEnd;
            break;
        }
    }
    at = i;
    return closed;
}

QList<CsvText::ReadRecord> CsvText::records(QStringView text, QStringView separator)
{
    QList<ReadRecord> records;
    qsizetype at = 0;
    while (at < text.size()) {
        ReadRecord record;
        // Moves `at` by at least one character whenever text is left, so the loop ends. A blank
        // line gives a record with one empty field.
        readRecord(text, separator, at, record);
        records.append(std::move(record));
    }
    return records;
}
