#pragma once

#include <QString>
#include <QStringList>

// The extensions of the files that travel with a record in a zip archive:
// "edf", "bdf", "settings", "log", "rr", "csv", "xlsx", in that order, no
// dots. A record's text data file (".tdf") and stream table (".zvd") stay
// behind.
class RecordFileExtensions
{
public:
    RecordFileExtensions() = delete;

    static const QStringList &list();
    // The name ends with "." and one of the extensions, ignoring case.
    static bool matchesEnd(const QString &fileName);
    // The suffix (after the last dot) is one of the extensions, ignoring case.
    static bool isExtension(const QString &suffix);
};
