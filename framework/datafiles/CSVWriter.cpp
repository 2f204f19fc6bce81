/*
 * Formats numbers into text and appends it to one file that stays open for the life of the object.
 * Every write overload ends in append(), which checks that the file is open and flushes after each
 * piece.
 */
#include "CSVWriter.h"

#include "FileUtilities.h"

#include <QFile>
#include <QFileInfo>

CSVWriter::CSVWriter(const QString &path, bool startAfresh, QObject *parent)
    : QObject(parent), filePath(path)
{
    // Opening a file does not create its folder, so this has to come first.
    FileUtilities::createIfNotExists(QFileInfo(path).absolutePath());
    if (startAfresh && QFile::exists(path))
        QFile::remove(path);
    file = new QFile(path, this);
    // Append mode keeps existing content, which is why a fresh start deletes the file beforehand.
    // Text mode turns "\n" into the line end of the platform.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        delete file;
        // The null pointer is the mark for a failed open that append() and the destructor test.
        file = nullptr;
    }
}

CSVWriter::~CSVWriter()
{
    if (file)
        file->close();
}

void CSVWriter::append(const QString &text)
{
    if (!file)
        return;
    file->write(text.toUtf8());
    file->flush();
}

namespace {

template <typename List>
QString floatLine(const List &values, int decimals, const QString &separator)
{
    QString line;
    // The separator also follows the last value: 1.5 and 2 with two decimals give "1.50;2.00;". An
    // empty list gives a bare line end.
    for (const float value : values)
        line += QString::number(double(value), 'f', decimals) + separator;
    return line + QLatin1Char('\n');
}

template <typename List>
QString intLine(const List &values, const QString &separator)
{
    QString line;
    for (const int value : values)
        line += QString::number(value) + separator;
    return line + QLatin1Char('\n');
}

} // namespace

void CSVWriter::write(const QList<float> &values, int decimals)
{
    append(floatLine(values, decimals, separator));
}

void CSVWriter::write(const std::vector<float> &values, int decimals)
{
    append(floatLine(values, decimals, separator));
}

void CSVWriter::write(const QList<int> &values)
{
    append(intLine(values, separator));
}

void CSVWriter::write(const std::vector<int> &values)
{
    append(intLine(values, separator));
}

void CSVWriter::write(int value, bool endLine)
{
    append(QString::number(value) + separator + (endLine ? QStringLiteral("\n") : QString()));
}

void CSVWriter::write(float value, int decimals, bool endLine)
{
    append(QString::number(double(value), 'f', decimals) + separator
           + (endLine ? QStringLiteral("\n") : QString()));
}

void CSVWriter::write(const QString &text)
{
    append(text);
}

void CSVWriter::writeLineEnd()
{
    append(QStringLiteral("\n"));
}
