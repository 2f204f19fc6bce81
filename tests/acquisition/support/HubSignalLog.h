#pragma once

#include <QObject>
#include <QStringList>

class VorbexCore;

// Notes the hub's device, search, montage and packet signals in the order
// they come, as "deviceFound(GeneratorDevice)", "deviceStarting",
// "deviceBatteryLevelUpdated(-1)", ... (a direct connection, so a signal is
// noted before the emitting call goes on).
class HubSignalLog : public QObject
{
    Q_OBJECT
public:
    explicit HubSignalLog(VorbexCore *hub);

    QStringList entries;
    // Entries noted since the last take(), which forgets them.
    QStringList take();
    int count(const QString &entry) const { return int(entries.count(entry)); }
};
