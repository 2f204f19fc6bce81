#include "TextDataFile.h"

#include "RegularFile.h"
#include "TextHelper.h"

#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kSeparator = QStringLiteral(";");
const QString kLineEnd = QStringLiteral("\r\n");
const QString kFrequencyKey = QStringLiteral("Frequency");
const QString kSamplesKey = QStringLiteral("Samples");
constexpr int kCountDigits = 8;
constexpr int kMaxPrecision = 10;

QString countText(int count)
{
    return QString::number(count).rightJustified(kCountDigits, QLatin1Char('0'));
}

// Up to this many digits a decimal is an integer below 2^53 over a power of
// ten, both exact as doubles: their quotient, rounded once, is the double
// nearest the text, as the toolkit's reading gives it.
constexpr int kExactDigits = 15;
constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A value of the shape the writers make ("-12.50"), read without the
// toolkit's general reading, which takes most of a day's conversion; false
// for any other shape, left to that reading.
bool readPlainDecimal(QStringView text, double *value)
{
    const qsizetype size = text.size();
    const bool negative = size > 0 && text[0] == u'-';
    qsizetype i = negative ? 1 : 0;
    quint64 digits = 0;
    // How many digits the last run held.
    const auto digitRun = [&] {
        const qsizetype from = i;
        for (; i < size && i - from <= kExactDigits && text[i] >= u'0' && text[i] <= u'9'; ++i)
            digits = digits * 10 + (text[i].unicode() - u'0');
        return int(i - from);
    };
    const int whole = digitRun();
    int decimals = 0;
    if (i < size && text[i] == u'.') {
        ++i;
        decimals = digitRun();
        if (decimals == 0)
            return false;
    }
    if (whole == 0 || i != size || whole + decimals > kExactDigits)
        return false;
    const double magnitude = double(digits) / kPowersOfTen[decimals];
    *value = negative ? -magnitude : magnitude;
    return true;
}

double readNumber(QStringView text)
{
    double value = 0;
    return readPlainDecimal(text, &value) ? value : text.toDouble();
}

} // namespace

TextDataFile::TextDataFile(const QString &path) : m_path(path) {}

TextDataFile::~TextDataFile()
{
    if (m_file)
        close();
}

void TextDataFile::setPrecision(int precision)
{
    m_precision = std::clamp(precision, 0, kMaxPrecision);
}

QString TextDataFile::valueText(float sample) const
{
    return QString::number(-double(sample), 'f', m_precision);
}

bool TextDataFile::openForWrite(const QList<QString> &channels, double frequency,
                                const QMap<QString, QVariant> &extra)
{
    // Read access too: close() reads the header back to patch the count.
    // Unbuffered, so that a write that fails (a full disk) fails in the call
    // that made it rather than in some later one that flushes a buffer.
    return startWriting(
        [this](QFile &file) {
            file.setFileName(m_path);
            return file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
        },
        channels, frequency, extra);
}

bool TextDataFile::openForWrite(int handle, const QList<QString> &channels, double frequency,
                                const QMap<QString, QVariant> &extra)
{
    return startWriting(
        [handle](QFile &file) {
            return file.open(handle, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
        },
        channels, frequency, extra);
}

bool TextDataFile::startWriting(const std::function<bool(QFile &)> &open, const QList<QString> &channels,
                                double frequency, const QMap<QString, QVariant> &extra)
{
    if (m_file)
        close();
    m_channels = channels;
    m_frequency = frequency;
    m_sampleCount = 0;
    m_writeFailed = false;
    m_file = std::make_unique<QFile>();
    if (!open(*m_file)) {
        m_file.reset();
        return false;
    }
    QList<QString> header = {kFrequencyKey, QString::number(frequency, 'f', 2), kSamplesKey,
                             countText(0)};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        header << it.key() << it.value().toString();
    const bool headerWritten = writeLn(header.join(kSeparator));
    return writeLn(channels.join(kSeparator)) && headerWritten;
}

bool TextDataFile::writeLn(const QString &line)
{
    if (!m_file)
        return false;
    const QByteArray bytes = (line + kLineEnd).toUtf8();
    if (m_file->write(bytes) != bytes.size()) {
        m_writeFailed = true;
        return false;
    }
    return true;
}

bool TextDataFile::writeMultiSamples(const QList<QList<float>> &channelWise)
{
    if (!m_file)
        return false;
    QList<QList<QString>> rows;
    for (const QList<float> &channel : channelWise) {
        if (rows.size() < channel.size())
            rows.resize(channel.size());
        for (qsizetype j = 0; j < channel.size(); ++j)
            rows[j].append(valueText(channel.at(j)));
    }
    // One write for the whole block; where it stops short, the rows that
    // reached the file whole are counted.
    QByteArray bytes;
    QList<qsizetype> rowEnds;
    rowEnds.reserve(rows.size());
    for (const QList<QString> &row : std::as_const(rows)) {
        bytes += (row.join(kSeparator) + kLineEnd).toUtf8();
        rowEnds.append(bytes.size());
    }
    qint64 written = bytes.isEmpty() ? 0 : m_file->write(bytes);
    // A write cut short (the disk filled up inside it) goes on once for the
    // rest: that either goes through or fails with the system's reason.
    if (written > 0 && written < bytes.size()) {
        const qint64 more = m_file->write(bytes.constData() + written, bytes.size() - written);
        if (more > 0)
            written += more;
    }
    for (const qsizetype end : std::as_const(rowEnds)) {
        if (end > written)
            break;
        ++m_sampleCount;
    }
    if (written == bytes.size())
        return true;
    m_writeFailed = true;
    return false;
}

bool TextDataFile::writeSamples(const QList<float> &values)
{
    QList<QString> row;
    row.reserve(values.size());
    for (float value : values)
        row.append(valueText(value));
    if (!writeLn(row.join(kSeparator)))
        return false;
    ++m_sampleCount;
    return true;
}

bool TextDataFile::patchSampleCount()
{
    if (!m_file->seek(0))
        return false;
    const QString oldHeader = QString::fromUtf8(m_file->readLine()).trimmed();
    QList<QString> fields = oldHeader.split(kSeparator, Qt::KeepEmptyParts);
    const qsizetype key = fields.indexOf(kSamplesKey);
    // Only openForWrite makes headers, and it always puts a value after the key.
    if (key < 0 || key + 1 >= fields.size())
        return true;
    fields[key + 1] = countText(m_sampleCount);
    const QByteArray oldBytes = oldHeader.toUtf8();
    const QByteArray newBytes = fields.join(kSeparator).toUtf8();
    // The header is patched in place; a longer count would overwrite the
    // channel line.
    if (newBytes.size() != oldBytes.size()) {
        qDebug() << "Cannot write header - size changed" << oldHeader << QString::fromUtf8(newBytes);
        return true;
    }
    return m_file->seek(0) && m_file->write(newBytes) == newBytes.size();
}

bool TextDataFile::close()
{
    if (!m_file)
        return false;
    bool ok = !m_writeFailed && m_file->flush();
    ok = patchSampleCount() && ok;
    ok = m_file->flush() && ok;
    m_file->close();
    ok = m_file->error() == QFileDevice::NoError && ok;
    m_file.reset();
    return ok;
}

bool TextDataFile::openForRead()
{
    m_lines.clear();
    QFile file(m_path);
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return false;
    QList<QString> parts = QString::fromUtf8(file.readAll()).split(kLineEnd, Qt::KeepEmptyParts);
    file.close();
    if (parts.size() < 4)
        return false;

    double frequency = 0;
    int count = 0;
    readHeader(parts.at(0), &frequency, &count);
    if (frequency == 0 || !std::isfinite(frequency))
        return false;

    // Every line ends with "\r\n", so the part after the last one is no row:
    // it is empty, or a row that a writer stopped in the middle of.
    parts.removeLast();
    const QList<QString> rows = parts.mid(2);
    // The header may announce more rows than the file holds (a writer that
    // stopped early): the rows there are count.
    const int rowCount = int(std::min<qsizetype>(rows.size(), std::numeric_limits<int>::max()));
    if (count == 0 || count > rowCount)
        count = rowCount;
    if (count <= 0)
        return false;

    const QList<QString> names = readChannelNames(parts.at(1));
    if (names.isEmpty())
        return false;

    m_channels = names;
    m_sampleCount = count;
    m_frequency = frequency;
    m_lines = rows;
    return true;
}

QList<QList<float>> TextDataFile::readChannelWise(int first, int last, double scale) const
{
    QList<QList<float>> result(m_channels.size());
    const qsizetype begin = std::max(first, 0);
    const qsizetype end = std::min<qsizetype>(last, m_lines.size());
    if (begin >= end)
        return result;
    for (QList<float> &channel : result)
        channel.reserve(end - begin);
    QVarLengthArray<float, 64> row(result.size());
    for (qsizetype i = begin; i < end; ++i) {
        readRow(m_lines.at(i), result.size(), scale, row.data());
        for (qsizetype j = 0; j < result.size(); ++j)
            result[j].append(row[j]);
    }
    return result;
}

void TextDataFile::readHeader(const QString &line, double *frequency, int *count)
{
    *frequency = 0;
    *count = 0;
    const QList<QString> header = line.split(kSeparator, Qt::KeepEmptyParts);
    for (qsizetype i = 0; i + 1 < header.size(); ++i) {
        if (header.at(i) == kFrequencyKey) {
            *frequency = std::trunc(header.at(i + 1).toDouble());
            ++i;
        } else if (header.at(i) == kSamplesKey) {
            *count = header.at(i + 1).toInt();
            ++i;
        }
    }
}

QList<QString> TextDataFile::readChannelNames(const QString &line)
{
    return TextHelper::splitAndTrim(line, kSeparator);
}

void TextDataFile::readRow(QStringView row, qsizetype channels, double scale, float *out)
{
    qsizetype channel = 0;
    for (const QStringView field : row.tokenize(kSeparator.front())) {
        if (channel == channels)
            break;
        const QStringView value = field.trimmed();
        if (value.isEmpty())
            continue;
        // 0 - x rather than -x: a stored 0 reads back as 0, not as -0.
        out[channel++] = float(0.0 - readNumber(value) * scale);
    }
    std::fill(out + channel, out + channels, 0.0f);
}

QList<float> TextDataFile::readChannel(int channel, int first, int last) const
{
    if (channel < 0 || channel >= m_channels.size())
        return {};
    return readChannelWise(first, last, 1.0).at(channel);
}

QList<float> TextDataFile::readChannel(const QString &name, int first, int last) const
{
    return readChannel(int(m_channels.indexOf(name)), first, last);
}
