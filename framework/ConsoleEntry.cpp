/*
 * Builds a console line and joins its parts with single spaces, skipping an empty type.
 */
#include "ConsoleEntry.h"

ConsoleEntry::ConsoleEntry(const QString &message, const QString &time, const QString &type)
    : time(time), type(type), message(message)
{
}

QString ConsoleEntry::toString() const
{
    QString text = time + QLatin1Char(' ');
    if (!type.isEmpty())
        text += type + QLatin1Char(' ');
    return text + message;
}
