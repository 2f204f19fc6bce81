/*
 * Converts each streamed value to text and passes it on until it reaches the QString overload, the
 * one place that writes to the console. The writer holds no state, so one shared object serves all
 * callers.
 */
#include "GlobalConsoleWriter.h"

#include "GlobalConsole.h"

GlobalConsoleWriter &GlobalConsoleWriter::operator<<(char value)
{
    return *this << int(value);
}

GlobalConsoleWriter &GlobalConsoleWriter::operator<<(short value)
{
    return *this << int(value);
}

GlobalConsoleWriter &GlobalConsoleWriter::operator<<(int value)
{
    return *this << QString::number(value);
}

GlobalConsoleWriter &GlobalConsoleWriter::operator<<(float value)
{
    return *this << double(value);
}

GlobalConsoleWriter &GlobalConsoleWriter::operator<<(double value)
{
    // Large or small values switch to exponent form: 1234567.0 is written as "1.23457e+06".
    return *this << QString::number(value, 'g', 6);
}

GlobalConsoleWriter &GlobalConsoleWriter::operator<<(const char *text)
{
    return *this << QString::fromUtf8(text);
}

GlobalConsoleWriter &GlobalConsoleWriter::operator<<(const QString &text)
{
    GlobalConsole::writeItem(text);
    return *this;
}

GlobalConsoleWriter &vxDebug()
{
    static GlobalConsoleWriter writer;
    return writer;
}
