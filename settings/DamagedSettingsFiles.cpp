/*
 * Passes reports on as signals of one shared object, which is allocated on first use and not
 * deleted here.
 */
#include "DamagedSettingsFiles.h"

DamagedSettingsFiles *DamagedSettingsFiles::instance()
{
    static DamagedSettingsFiles *files = new DamagedSettingsFiles();
    return files;
}

void DamagedSettingsFiles::announce(const QString &file, const QString &copy)
{
    emit setAside(file, copy);
}

void DamagedSettingsFiles::announceUnread(const QString &file, const QString &why)
{
    emit unread(file, why);
}
