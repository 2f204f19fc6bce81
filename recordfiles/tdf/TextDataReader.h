#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

// A text data file (".tdf", see TextDataFile) read a piece at a time: the
// header and the channel names first, then the rows a block at a time, so a
// day-long file of hundreds of megabytes takes a block of memory, not the
// file. The rows read as TextDataFile::openForRead and readChannelWise read
// them from the whole file: a row is a line ended by "\r\n" (a last line
// without it is no row), decoded as UTF-8 where it lies in the file.
//
// One thread at a time.
class TextDataReader
{
    Q_DECLARE_TR_FUNCTIONS(TextDataReader)
public:
    // Longer lines than this are not read: no text data file holds them
    // (a row of the most channels a record has is some kilobytes).
    static constexpr qint64 kLongestLine = 4 << 20;

    explicit TextDataReader(const QString &path);
    TextDataReader(const TextDataReader &) = delete;
    TextDataReader &operator=(const TextDataReader &) = delete;

    // Opens the file and reads its header and channel lines. False, with
    // the reason in errorString(), for a file that does not open or is not
    // a regular file, one without both lines, a frequency that is missing,
    // zero or not finite, a negative row count or no channel names.
    bool open();

    QList<QString> channels() const { return m_channels; }
    // Hz, truncated to a whole number.
    double frequency() const { return m_frequency; }
    // The rows the header announces; 0 when it does not tell (a file whose
    // writer never closed it). Rows may end before it.
    int announcedRows() const { return m_announced; }

    // The next rows, up to `count`, one list per channel, values negated
    // back and multiplied by scale (see TextDataFile::readRow): how many
    // were read, fewer than count only at the end of the file; -1 when the
    // file cannot be read or a row is longer than kLongestLine (the reason
    // in errorString()).
    qint64 readRows(qint64 count, double scale, QList<QList<float>> *rows);

    // Bytes of the file taken up to the last row read, and all of them.
    qint64 position() const { return m_position; }
    qint64 size() const { return m_size; }
    QString errorString() const { return m_error; }

private:
    enum class Line { Read, End, Failed };
    // The next line, without its "\r\n", in *line (valid until the next
    // call).
    Line nextLine(QByteArrayView *line);
    // Reads the next block of the file after what is kept; false at its end
    // or on failure (m_error set then).
    bool readMore();
    // Valid until the next call.
    QStringView decode(QByteArrayView line);
    bool fail(const QString &why);

    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_position = 0;
    bool m_atEnd = false;
    // Bytes read from the file and not yet taken, from m_start on.
    QByteArray m_buffer;
    qsizetype m_start = 0;
    // Decodes each line on its own, a byte order mark in it kept as a
    // character, as in the middle of the whole file's text.
    QStringDecoder m_decoder;
    QList<QChar> m_text;
    QList<float> m_row;
    QList<QString> m_channels;
    double m_frequency = 0;
    int m_announced = 0;
    QString m_error;
};
