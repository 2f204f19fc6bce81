#include "NumericTableCSV.h"

#include "CsvText.h"
#include "FileUtilities.h"
#include "RegularFile.h"
#include "TextHelper.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

const QByteArray BinaryMark = QByteArrayLiteral("[Binary]");

// How a cell travels in the binary form.
enum class CellType { Int8, Int16, Int32, Int64, Float, Double };

CellType binaryType(int format)
{
    switch (format) {
    case NumericTableCSV::CellNumberFormat_Int8: return CellType::Int8;
    case NumericTableCSV::CellNumberFormat_Int16: return CellType::Int16;
    case NumericTableCSV::CellNumberFormat_Int32: return CellType::Int32;
    case NumericTableCSV::CellNumberFormat_Int64: return CellType::Int64;
    case NumericTableCSV::CellNumberFormat_Double_1precision:
    case NumericTableCSV::CellNumberFormat_Double_2precision: return CellType::Float;
    default: return CellType::Double;
    }
}

const char *typeName(CellType type)
{
    switch (type) {
    case CellType::Int8: return "int8";
    case CellType::Int16: return "int16";
    case CellType::Int32: return "int32";
    case CellType::Int64: return "int64";
    case CellType::Float: return "float";
    case CellType::Double: return "double";
    }
    return "double";
}

int typeSize(CellType type)
{
    switch (type) {
    case CellType::Int8: return 1;
    case CellType::Int16: return 2;
    case CellType::Int32:
    case CellType::Float: return 4;
    case CellType::Int64:
    case CellType::Double: return 8;
    }
    return 8;
}

// The type and the format it loads as; false for a name the reader does not know.
bool typeFromName(const QString &name, CellType &type, NumericTableCSV::CellNumberFormat &format)
{
    struct Known { const char *name; CellType type; NumericTableCSV::CellNumberFormat format; };
    static const Known known[] = {
        {"int", CellType::Int32, NumericTableCSV::CellNumberFormat_Int},
        {"int32", CellType::Int32, NumericTableCSV::CellNumberFormat_Int},
        {"int8", CellType::Int8, NumericTableCSV::CellNumberFormat_Int8},
        {"int16", CellType::Int16, NumericTableCSV::CellNumberFormat_Int16},
        {"int64", CellType::Int64, NumericTableCSV::CellNumberFormat_Int64},
        {"float", CellType::Float, NumericTableCSV::CellNumberFormat_Double_2precision},
        {"double", CellType::Double, NumericTableCSV::CellNumberFormat_Double},
    };
    for (const Known &k : known) {
        if (name == QLatin1String(k.name)) {
            type = k.type;
            format = k.format;
            return true;
        }
    }
    return false;
}

QString cellText(const QVariant &value, int format)
{
    switch (format) {
    case NumericTableCSV::CellNumberFormat_Int8:
    case NumericTableCSV::CellNumberFormat_Int16:
    case NumericTableCSV::CellNumberFormat_Int32:
        return QString::number(value.toInt());
    case NumericTableCSV::CellNumberFormat_Int64:
        return QString::number(value.toLongLong());
    case NumericTableCSV::CellNumberFormat_Double_1precision:
        return TextHelper::numToStr(value.toDouble(), 1, false);
    case NumericTableCSV::CellNumberFormat_Double_2precision:
        return TextHelper::numToStr(value.toDouble(), 2, false);
    case NumericTableCSV::CellNumberFormat_Double_3precision:
        return TextHelper::numToStr(value.toDouble(), 3, false);
    case NumericTableCSV::CellNumberFormat_Text:
        return value.toString();
    default:
        return TextHelper::numToStr(value.toDouble(), -1, false);
    }
}

template <typename T>
void appendBigEndian(QByteArray &out, T value)
{
    const T big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// Integers keep their low-order bytes; decimals are IEEE-754.
void appendCell(QByteArray &out, const QVariant &value, CellType type)
{
    switch (type) {
    case CellType::Int8: out.append(char(qint8(value.toInt()))); break;
    case CellType::Int16: appendBigEndian(out, qint16(value.toInt())); break;
    case CellType::Int32: appendBigEndian(out, qint32(value.toInt())); break;
    case CellType::Int64: appendBigEndian(out, qint64(value.toLongLong())); break;
    case CellType::Float: {
        const float f = float(value.toDouble());
        quint32 bits;
        std::memcpy(&bits, &f, sizeof bits);
        appendBigEndian(out, bits);
        break;
    }
    case CellType::Double: {
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        appendBigEndian(out, bits);
        break;
    }
    }
}

QVariant readCell(const uchar *at, CellType type)
{
    switch (type) {
    case CellType::Int8: return int(qint8(*at));
    case CellType::Int16: return int(qFromBigEndian<qint16>(at));
    case CellType::Int32: return int(qFromBigEndian<qint32>(at));
    case CellType::Int64: return qlonglong(qFromBigEndian<qint64>(at));
    case CellType::Float: {
        const quint32 bits = qFromBigEndian<quint32>(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    case CellType::Double: {
        const quint64 bits = qFromBigEndian<quint64>(at);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    }
    return {};
}

// A header in quotes is read as written, any other trimmed; empty ones are no columns.
QList<QString> headerNames(const CsvText::ReadRecord &record)
{
    QList<QString> names;
    for (const CsvText::ReadField &field : record) {
        const QString name = field.quoted ? field.text : field.text.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool createFolderOf(const QString &path)
{
    return FileUtilities::createIfNotExists(QFileInfo(path).absolutePath());
}

} // namespace

NumericTableCSV::NumericTableCSV(QObject *parent) : QObject(parent) {}

NumericTableCSV::~NumericTableCSV()
{
    releaseRecordFile();
}

void NumericTableCSV::setHeaders(QList<QString> newHeaders)
{
    headers = std::move(newHeaders);
    rows.clear();
}

int NumericTableCSV::headerCount() const
{
    return int(headers.size());
}

int NumericTableCSV::count() const
{
    return int(rows.size());
}

int NumericTableCSV::columnIndex(const QString &name) const
{
    return int(headers.indexOf(name));
}

void NumericTableCSV::setCellFormat(int column, CellNumberFormat format)
{
    m_cellFormats.insert(column, format);
}

void NumericTableCSV::setCellFormat(const QString &column, CellNumberFormat format)
{
    setCellFormat(columnIndex(column), format);
}

QMap<int, NumericTableCSV::CellNumberFormat> NumericTableCSV::cellFormats() const
{
    return m_cellFormats;
}

void NumericTableCSV::setValue(int row, int column, const QVariant &value)
{
    if (column < 0 || column >= headerCount() || row < 0)
        return;
    while (row >= count())
        rows.append(QList<QVariant>(headerCount(), QVariant(0.0)));
    QList<QVariant> &cells = rows[row];
    // A loaded row may be shorter than the header.
    while (column >= cells.size())
        cells.append(QVariant(0.0));
    cells[column] = value;
}

void NumericTableCSV::setValue(int row, const QString &column, const QVariant &value)
{
    setValue(row, columnIndex(column), value);
}

void NumericTableCSV::setColumnValue(int column, const QVariant &value)
{
    if (column < 0 || column >= headerCount())
        return;
    for (QList<QVariant> &cells : rows) {
        if (column < cells.size())
            cells[column] = value;
    }
}

void NumericTableCSV::setColumnValue(const QString &column, const QVariant &value)
{
    setColumnValue(columnIndex(column), value);
}

QVariant NumericTableCSV::valueAt(int column, int row) const
{
    if (column < 0 || column >= headerCount() || row < 0 || row >= count())
        return {};
    return rows.at(row).value(column);
}

QVariant NumericTableCSV::valueAt(const QString &column, int row) const
{
    return valueAt(columnIndex(column), row);
}

QList<QVariant> NumericTableCSV::valuesAt(int column, int first, int end) const
{
    QList<QVariant> values;
    if (column < 0 || column >= headerCount())
        return values;
    const int stop = end < 0 ? count() : qMin(end, count());
    for (int row = qMax(first, 0); row < stop; ++row)
        values.append(valueAt(column, row));
    return values;
}

QList<QVariant> NumericTableCSV::valuesAt(const QString &column, int first, int end) const
{
    return valuesAt(columnIndex(column), first, end);
}

double NumericTableCSV::doubleValueAt(int column, int row) const
{
    return valueAt(column, row).toDouble();
}

double NumericTableCSV::doubleValueAt(const QString &column, int row) const
{
    return valueAt(column, row).toDouble();
}

QList<double> NumericTableCSV::doubleValuesAt(int column, int first, int end) const
{
    QList<double> values;
    for (const QVariant &value : valuesAt(column, first, end))
        values.append(value.toDouble());
    return values;
}

QList<double> NumericTableCSV::doubleValuesAt(const QString &column, int first, int end) const
{
    return doubleValuesAt(columnIndex(column), first, end);
}

void NumericTableCSV::resetValues()
{
    rows.clear();
}

QString NumericTableCSV::currentFilePath() const
{
    return m_currentFilePath;
}

bool NumericTableCSV::save(const QString &path, bool asText)
{
    if (headers.isEmpty() || rows.isEmpty())
        return false;
    createFolderOf(path);
    // Made whole in memory and then put in place of the old file, which a
    // failed save leaves as it was.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeHeaders(&buffer, asText);
    for (int row = 0; row < count(); ++row)
        writeDataLine(&buffer, row, asText);
    return FileUtilities::replaceFile(path, buffer.data());
}

void NumericTableCSV::writeHeaders(QIODevice *file, bool asText)
{
    if (!file || !file->isOpen())
        return;
    columnFormats.clear();
    for (int column = 0; column < headerCount(); ++column)
        columnFormats.append(m_cellFormats.value(column, CellNumberFormat_Double));

    QString text;
    if (!asText)
        text += QString::fromLatin1(BinaryMark) + QLatin1Char('\n');
    // A header holding the separator, a quote or a line end stands in quotes
    // in both forms, so it stays one column (and in the binary form leaves the
    // type and size lines where the reader looks for them).
    for (const QString &header : headers)
        text += CsvText::field(header, separator) + separator;
    text += QLatin1Char('\n');
    if (!asText) {
        for (const int format : std::as_const(columnFormats))
            text += QLatin1String(typeName(binaryType(format))) + separator;
        text += QLatin1Char('\n');
        for (const int format : std::as_const(columnFormats))
            text += QString::number(typeSize(binaryType(format))) + separator;
        text += QLatin1Char('\n');
    }
    file->write(text.toUtf8());
}

bool NumericTableCSV::writeDataLine(QIODevice *file, int row, bool asText)
{
    if (row < 0 || row >= count() || !file || !file->isOpen())
        return false;
    const QList<QVariant> &cells = rows.at(row);
    const int columns = int(qMin(headers.size(), columnFormats.size()));
    QByteArray line;
    if (asText) {
        // A missing cell is written empty so that later cells stay under their headers.
        QString text;
        for (int column = 0; column < columns; ++column) {
            if (column < cells.size())
                text += CsvText::field(cellText(cells.at(column), columnFormats.at(column)), separator);
            text += separator;
        }
        text += QLatin1Char('\n');
        line = text.toUtf8();
    } else {
        for (int column = 0; column < columns; ++column) {
            const QVariant value = column < cells.size() ? cells.at(column) : QVariant(0);
            appendCell(line, value, binaryType(columnFormats.at(column)));
        }
    }
    return file->write(line) == line.size();
}

bool NumericTableCSV::load(const QString &path)
{
    headers.clear();
    rows.clear();
    m_currentFilePath = path;

    QFile file(path);
    if (!file.exists() || !RegularFile::open(file, QIODevice::ReadOnly))
        return false;
    if (file.size() < BinaryMark.size())
        return false;
    // The binary form's mark stands alone on its line. A text table's first
    // header may begin with the same characters, but its header line always
    // goes on with a separator, so it is not taken for a binary file.
    const QByteArray start = file.read(BinaryMark.size() + 1);
    const bool binary = start.startsWith(BinaryMark)
                        && (start.size() == BinaryMark.size() || start.back() == '\n'
                            || start.back() == '\r');
    file.seek(0);
    const bool loaded = binary ? loadBinary(file) : loadText(file);
    if (!loaded) {
        headers.clear();
        rows.clear();
    }
    return loaded;
}

bool NumericTableCSV::loadText(QFile &file)
{
    const QString text = QString::fromUtf8(file.readAll());
    if (!text.contains(QLatin1Char('\n')))
        return false;
    const QList<CsvText::ReadRecord> records = CsvText::records(text, separator);
    headers = headerNames(records.first());
    for (qsizetype i = 1; i < records.size(); ++i) {
        CsvText::ReadRecord record = records.at(i);
        // Numbers may come with the decimal comma of the system that wrote
        // them; a text in quotes is read as written. White space around the
        // line (a carriage return of its end among it) goes.
        for (CsvText::ReadField &field : record) {
            if (!field.quoted)
                field.text.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        if (!record.first().quoted) {
            QString &first = record.first().text;
            qsizetype blank = 0;
            while (blank < first.size() && first.at(blank).isSpace())
                ++blank;
            first.remove(0, blank);
        }
        if (!record.last().quoted) {
            QString &last = record.last().text;
            while (!last.isEmpty() && last.back().isSpace())
                last.chop(1);
        }
        if (record.size() == 1 && !record.first().quoted && record.first().text.isEmpty())
            continue;
        QList<QVariant> cells;
        cells.reserve(record.size());
        for (const CsvText::ReadField &field : std::as_const(record))
            cells.append(field.text);
        rows.append(cells);
    }
    return true;
}

// A file that the header does not describe exactly (no columns, an unknown
// type, a cut-off last row) is refused as a whole.
bool NumericTableCSV::loadBinary(QFile &file)
{
    file.readLine();   // the mark
    // The headers' line goes on past a line end that stands in quotes: as the
    // writer quotes whole fields, a line end is inside quotes exactly when an
    // odd number of quotes came before it. A header text whose quotes tell
    // otherwise was not written so, and the file is refused.
    QByteArray headerText;
    qsizetype quotes = 0;
    do {
        if (file.atEnd())
            return false;
        const QByteArray line = file.readLine();
        quotes += line.count('"');
        headerText += line;
    } while (quotes % 2 != 0);
    const QString headerLine = QString::fromUtf8(headerText);
    CsvText::ReadRecord headerRecord;
    qsizetype headerEnd = 0;
    if (!CsvText::readRecord(headerLine, separator, headerEnd, headerRecord)
        || headerEnd != headerLine.size())
        return false;
    const QList<QString> names = headerNames(headerRecord);
    const QList<QString> types = TextHelper::splitAndTrim(QString::fromUtf8(file.readLine()), separator);
    const QList<QString> sizes = TextHelper::splitAndTrim(QString::fromUtf8(file.readLine()), separator);
    if (names.size() != types.size() || names.size() != sizes.size() || names.isEmpty())
        return false;

    QList<CellType> cellTypes;
    QMap<int, CellNumberFormat> formats;
    int rowSize = 0;
    for (int column = 0; column < types.size(); ++column) {
        CellType type;
        CellNumberFormat format;
        if (!typeFromName(types.at(column), type, format))
            return false;
        cellTypes.append(type);
        formats.insert(column, format);
        rowSize += typeSize(type);
    }

    const QByteArray data = file.readAll();
    if (data.size() % rowSize != 0)
        return false;

    headers = names;
    m_cellFormats = formats;
    const auto *at = reinterpret_cast<const uchar *>(data.constData());
    const auto *end = at + data.size();
    while (at < end) {
        QList<QVariant> cells;
        cells.reserve(cellTypes.size());
        for (const CellType type : std::as_const(cellTypes)) {
            cells.append(readCell(at, type));
            at += typeSize(type);
        }
        rows.append(cells);
    }
    return true;
}

bool NumericTableCSV::startContinuousRecord(const QString &path, bool asText)
{
    releaseRecordFile();
    createFolderOf(path);
    auto *file = new QFile(path, this);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file->deleteLater();
        return false;
    }
    recordFile = file;
    rowsAsText = asText;
    writeHeaders(recordFile, rowsAsText);
    recordFile->flush();
    return true;
}

bool NumericTableCSV::writeLastLine()
{
    if (!recordFile || rows.isEmpty())
        return false;
    // Each row goes to disk at once, so a recording cut short keeps its rows.
    return writeDataLine(recordFile, count() - 1, rowsAsText) && recordFile->flush();
}

bool NumericTableCSV::stopWriting()
{
    if (!recordFile)
        return false;
    releaseRecordFile();
    return true;
}

void NumericTableCSV::releaseRecordFile()
{
    if (!recordFile)
        return;
    recordFile->close();
    // The file is a child of the table: should the event loop never run, it
    // still goes with the table.
    recordFile->deleteLater();
    recordFile = nullptr;
}
