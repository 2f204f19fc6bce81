/*
 * Turns hub signals into one list of short texts, so a test can compare what was emitted and in
 * which order. The constructor makes all the connections and take() hands the list over in
 * portions. The log is a child of the hub and is deleted with it at the latest.
 */
#include "HubSignalLog.h"

#include "VorbexCore.h"

#include <utility>

HubSignalLog::HubSignalLog(VorbexCore *hub) : QObject(hub)
{
    // Makes a slot that appends a fixed name. It takes no arguments, which Qt allows for a signal
    // that carries some, so such signals are noted without their values. The slot keeps only the
    // pointer, so the name must outlive the connection, as a string literal does.
    const auto note = [this](const char *name) {
        return [this, name] { entries.append(QString::fromLatin1(name)); };
    };
    connect(hub, &VorbexCore::deviceFound, this,
            [this](const DeviceInfo &info) { entries.append(QStringLiteral("deviceFound(%1)").arg(info.name)); });
    connect(hub, &VorbexCore::deviceSearchStarted, this, note("deviceSearchStarted"));
    connect(hub, &VorbexCore::deviceSearchFinished, this, note("deviceSearchFinished"));
    connect(hub, &VorbexCore::deviceStarting, this, note("deviceStarting"));
    connect(hub, &VorbexCore::deviceStarted, this, note("deviceStarted"));
    // This one carries the battery level too, so a test can tell which level was known at the
    // start.
    connect(hub, &VorbexCore::deviceStartedInfo, this, [this](const DeviceInfo &info) {
        entries.append(QStringLiteral("deviceStartedInfo(%1,%2)").arg(info.name).arg(info.battery));
    });
    connect(hub, &VorbexCore::deviceStopped, this, note("deviceStopped"));
    connect(hub, &VorbexCore::deviceBatteryLevelUpdated, this,
            [this](int level) { entries.append(QStringLiteral("deviceBatteryLevelUpdated(%1)").arg(level)); });
    connect(hub, &VorbexCore::deviceReconnecting, this, [this](const QString &name, int attempt) {
        entries.append(QStringLiteral("deviceReconnecting(%1,%2)").arg(name).arg(attempt));
    });
    connect(hub, &VorbexCore::recordPaused, this, note("recordPaused"));
    connect(hub, &VorbexCore::recordContinued, this, note("recordContinued"));
    connect(hub, &VorbexCore::montageChanged, this, note("montageChanged"));
    connect(hub, &VorbexCore::dataRecreated, this, note("dataRecreated"));
    connect(hub, &VorbexCore::newDataByChannel, this, note("newDataByChannel"));
    connect(hub, &VorbexCore::newRawDataByChannel, this, note("newRawDataByChannel"));
    connect(hub, &VorbexCore::newImpedances, this, note("newImpedances"));
    connect(hub, &VorbexCore::channelVisualScaleChanged, this, [this](int channel, double scale) {
        entries.append(QStringLiteral("channelVisualScaleChanged(%1,%2)").arg(channel).arg(scale));
    });
}

QStringList HubSignalLog::take()
{
    // Returns the old list and leaves an empty one, so the next take() starts from here.
    return std::exchange(entries, QStringList());
}
