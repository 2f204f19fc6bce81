#include "TextDataReader.h"

#include "RegularFile.h"
#include "TextDataFile.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cmath>

namespace {

// Read from the file at a time: a second of a day's rows is some kilobytes.
constexpr qint64 kBlockBytes = 1 << 20;
constexpr QByteArrayView kRowEnd("\r\n");

} // namespace

TextDataReader::TextDataReader(const QString &path)
    : m_path(path),
      m_decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
{
}

bool TextDataReader::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool TextDataReader::open()
{
    m_error.clear();
    m_file.setFileName(m_path);
    QString why;
    if (!RegularFile::open(m_file, QIODevice::ReadOnly | QIODevice::Unbuffered, &why))
        return fail(tr("cannot read \"%1\": %2").arg(m_path, why));
    m_size = m_file.size();
    QByteArrayView line;
    Line got = nextLine(&line);
    if (got == Line::Failed)
        return false;
    // The whole file's text loses a byte order mark at its start, and only there.
    const QString header = got == Line::Read ? QString::fromUtf8(line) : QString();
    if (got == Line::Read)
        got = nextLine(&line);
    if (got == Line::Failed)
        return false;
    if (got == Line::End)
        return fail(tr("it has no header and channel lines"));
    m_channels = TextDataFile::readChannelNames(decode(line).toString());
    TextDataFile::readHeader(header, &m_frequency, &m_announced);
    if (m_frequency == 0 || !std::isfinite(m_frequency))
        return fail(tr("its header gives no sampling frequency"));
    if (m_announced < 0)
        return fail(tr("its header gives a negative number of rows"));
    if (m_channels.isEmpty())
        return fail(tr("it names no channels"));
    return true;
}

qint64 TextDataReader::readRows(qint64 count, double scale, QList<QList<float>> *rows)
{
    const qsizetype channels = m_channels.size();
    rows->resize(channels);
    for (QList<float> &channel : *rows) {
        channel.clear();
        channel.reserve(count);
    }
    m_row.resize(channels);
    qint64 read = 0;
    for (; read < count; ++read) {
        QByteArrayView line;
        const Line got = nextLine(&line);
        if (got == Line::End)
            break;
        if (got == Line::Failed)
            return -1;
        TextDataFile::readRow(decode(line), channels, scale, m_row.data());
        for (qsizetype j = 0; j < channels; ++j)
            (*rows)[j].append(m_row.at(j));
    }
    return read;
}

QStringView TextDataReader::decode(QByteArrayView line)
{
    m_text.resize(m_decoder.requiredSpace(line.size()));
    const QChar *end = m_decoder.appendToBuffer(m_text.data(), line);
    return QStringView(m_text.constData(), end - m_text.constData());
}

TextDataReader::Line TextDataReader::nextLine(QByteArrayView *line)
{
    // Bytes after m_start looked through for the line's end already.
    qsizetype searched = 0;
    // A line past the longest is let go as it comes: a last line without
    // its end, which is no row, may be of any length.
    bool tooLong = false;
    for (;;) {
        const qsizetype end = QByteArrayView(m_buffer).indexOf(kRowEnd, m_start + searched);
        if (end >= 0) {
            if (tooLong || end - m_start > kLongestLine) {
                fail(tr("a line is longer than %1 MB").arg(kLongestLine >> 20));
                return Line::Failed;
            }
            *line = QByteArrayView(m_buffer).sliced(m_start, end - m_start);
            m_position += end + kRowEnd.size() - m_start;
            m_start = end + kRowEnd.size();
            return Line::Read;
        }
        // The last byte may be the first of a line end.
        const qsizetype kept = m_buffer.size() - m_start;
        searched = std::max<qsizetype>(0, kept - 1);
        if (kept > kLongestLine) {
            tooLong = true;
            m_position += kept - 1;
            m_start = m_buffer.size() - 1;
            searched = 0;
        }
        if (!readMore())
            return m_error.isEmpty() ? Line::End : Line::Failed;
    }
}

bool TextDataReader::readMore()
{
    if (m_atEnd)
        return false;
    // What was taken goes before the next block comes.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + kBlockBytes);
    const qint64 got = m_file.read(m_buffer.data() + kept, kBlockBytes);
    m_buffer.resize(kept + std::max<qint64>(got, 0));
    if (got < 0)
        return fail(tr("cannot read \"%1\": %2").arg(m_path, m_file.errorString()));
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    return true;
}
