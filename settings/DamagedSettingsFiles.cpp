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
