#pragma once

#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <memory>

// The text data file (".tdf"): a plain-text table of a recording's samples.
//
//   Frequency;250.00;Samples;00000003[;key;value ...]\r\n   header, extra map in key order
//   name1;name2\r\n                                         channel names
//   -12.50;3.00\r\n                                         one row per sample index
//
// UTF-8, every line ended by "\r\n" (the last one too), "." as decimal point
// whatever the locale. Values are stored negated, like the EDF writer's samples,
// so the numbers in the file equal the physical values of the EDF file of the
// same recording; the reader negates back. "Samples" holds 00000000 until
// close() patches in the real row count.
//
// Writing: openForWrite, writeMultiSamples/writeSamples, close.
// Reading: openForRead (loads every row into memory and closes the file), then
// readChannelWise/readChannel; TextDataReader reads a file a piece at a time
// with the same line rules (readHeader, readChannelNames, readRow). One user
// at a time.
class TextDataFile
{
public:
    explicit TextDataFile(const QString &path);
    // Closes a file still open for writing, with its row count patched.
    ~TextDataFile();
    TextDataFile(const TextDataFile &) = delete;
    TextDataFile &operator=(const TextDataFile &) = delete;

    // Creates (or empties) the file and writes the header and channel lines.
    // frequency in Hz; extra entries are appended to the header as key;value,
    // values written as text. False when the file does not open or the lines
    // cannot be written; later writes then return false too.
    bool openForWrite(const QList<QString> &channels, double frequency,
                      const QMap<QString, QVariant> &extra = {});
    // The same into a file open at `handle` for reading and writing, empty,
    // in place of the path; the handle stays open after close().
    bool openForWrite(int handle, const QList<QString> &channels, double frequency,
                      const QMap<QString, QVariant> &extra = {});
    // One list of samples (uV) per channel; row j holds sample j of every
    // channel that has one, in channel order. False when not every row could
    // be written (reported by this call, not a later one); the rows that
    // reached the file whole are counted.
    bool writeMultiSamples(const QList<QList<float>> &channelWise);
    // One row, one value per channel.
    bool writeSamples(const QList<float> &values);
    // Patches the row count into the header and closes the file. False when
    // nothing was open or anything written to the file failed (a count of
    // more than 8 digits cannot be patched: the header keeps 00000000, which
    // readers take as "count the rows", and that alone is no failure).
    bool close();
    bool isOpenForWrite() const { return m_file != nullptr; }
    // Why the last write failed, in the system's words; empty while open
    // and sound, or closed.
    QString writeErrorText() const { return m_file && m_writeFailed ? m_file->errorString() : QString(); }

    // False for a missing file, fewer than four line parts, a frequency that
    // is missing, zero or not finite, no rows, or no channel names. A last row
    // without its line end (its writer stopped in the middle of it) is not
    // read, and a header that announces more rows than there are counts the
    // rows there are.
    bool openForRead();
    // Rows first .. last - 1 (limited to the rows there are), one list per
    // channel, values negated back and multiplied by scale. A row with fewer
    // values gives 0 to the channels it lacks.
    QList<QList<float>> readChannelWise(int first, int last, double scale = 1.0) const;
    // One column of readChannelWise(first, last, 1.0); empty for an unknown channel.
    QList<float> readChannel(int channel, int first, int last) const;
    // The first channel whose name equals name exactly.
    QList<float> readChannel(const QString &name, int first, int last) const;

    QList<QString> channels() const { return m_channels; }
    // Hz; read back truncated to a whole number.
    double frequency() const { return m_frequency; }
    // Decimals of written values, 0..10.
    int precision() const { return m_precision; }
    void setPrecision(int precision);
    // Rows written (writing) or rows of the file (reading).
    int sampleCount() const { return m_sampleCount; }
    QString path() const { return m_path; }

    // The frequency (Hz, truncated to a whole number) and the row count
    // that a header line announces; 0 for what it does not give.
    static void readHeader(const QString &line, double *frequency, int *count);
    // The channel names of the second line, trimmed, empty ones dropped.
    static QList<QString> readChannelNames(const QString &line);
    // One row's values for `channels` channels into out: the row's non-empty
    // fields in order, negated back and multiplied by scale, 0 for a channel
    // the row has no value for.
    static void readRow(QStringView row, qsizetype channels, double scale, float *out);

protected:
    // Writes the line and "\r\n" as UTF-8; false when no file is open or the
    // write failed.
    bool writeLn(const QString &line);

    double m_frequency = 0;
    int m_precision = 2;
    int m_sampleCount = 0;
    QList<QString> m_channels;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    QList<QString> m_lines;
    bool m_writeFailed = false;

private:
    // Opens the file with `open` (after closing one still open) and writes
    // the header and channel lines.
    bool startWriting(const std::function<bool(QFile &)> &open, const QList<QString> &channels,
                      double frequency, const QMap<QString, QVariant> &extra);
    QString valueText(float sample) const;
    bool patchSampleCount();
};
