#pragma once

#include <QMetaType>
#include <QString>

// The update server's answer to one check. `valid` means the server offers a
// newer version; the program compares no version numbers itself. `link` is
// empty unless the server sent an https address.
struct VersionInfo
{
    bool valid = false;
    QString version;
    QString date;
    bool critical = false;
    QString link;
    QString changelog;
    QString info;
};

Q_DECLARE_METATYPE(VersionInfo)
