#pragma once

#include <QString>

// The application console as a stream: every value streamed in becomes one
// untyped console entry, so `vxDebug() << "rate" << 250` makes two entries.
// Characters are written as their numeric code; floating-point values with
// up to six significant digits.
class GlobalConsoleWriter
{
public:
    GlobalConsoleWriter &operator<<(char value);
    GlobalConsoleWriter &operator<<(short value);
    GlobalConsoleWriter &operator<<(int value);
    GlobalConsoleWriter &operator<<(float value);
    GlobalConsoleWriter &operator<<(double value);
    GlobalConsoleWriter &operator<<(const char *text);
    GlobalConsoleWriter &operator<<(const QString &text);
};

// The process-wide writer.
GlobalConsoleWriter &vxDebug();
