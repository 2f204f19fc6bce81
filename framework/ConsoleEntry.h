#pragma once

#include <QString>

// One line of the application console.
struct ConsoleEntry
{
    QString time;    // time of day as text
    QString type;    // free source tag, may be empty
    QString message; // may hold HTML markup

    // Note the argument order: message first, although time is stored first.
    explicit ConsoleEntry(const QString &message = QString(), const QString &time = QString(),
                          const QString &type = QString());

    // "time type message", or "time message" when type is empty.
    QString toString() const;
};
