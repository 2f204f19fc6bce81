/*
 * Tests file names and bare suffixes against one fixed list, built on the first call and then
 * shared by reference.
 */
#include "RecordFileExtensions.h"

const QStringList &RecordFileExtensions::list()
{
    static const QStringList extensions{QStringLiteral("edf"), QStringLiteral("bdf"), QStringLiteral("settings"),
                                        QStringLiteral("log"), QStringLiteral("rr"), QStringLiteral("csv"),
                                        QStringLiteral("xlsx")};
    return extensions;
}

bool RecordFileExtensions::matchesEnd(const QString &fileName)
{
    for (const QString &extension : list()) {
        // The dot is part of the match: "a.EDF" passes, "aedf" does not.
        if (fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool RecordFileExtensions::isExtension(const QString &suffix)
{
    return list().contains(suffix, Qt::CaseInsensitive);
}
