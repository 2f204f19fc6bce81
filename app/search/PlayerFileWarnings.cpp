#include "PlayerFileWarnings.h"

#include "AppHelper.h"
#include "EDFVirtualDevice.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QDir>
#include <QTimer>

#include <utility>

PlayerFileWarnings::PlayerFileWarnings(VorbexCore *hub, VirtualDevicesSettings *settings, QObject *parent,
                                       int settleMs)
    : QObject(parent), m_settings(settings)
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        if (m_waiting)
            tell(*std::exchange(m_waiting, std::nullopt));
    });
    if (!hub)
        return;
    // From the queue: the hub may say it from inside a search the user
    // started, and no box should open in the middle of it.
    connect(hub, &VorbexCore::playerFileFailed, this, &PlayerFileWarnings::onFailed, Qt::QueuedConnection);
    connect(
        hub, &VorbexCore::deviceFound, this,
        [this](const DeviceInfo &info) {
            // The file opens: a failure of it later is news again.
            if (info.name == EDFVirtualDevice::deviceName)
                m_told.clear();
        },
        Qt::QueuedConnection);
    if (!settings)
        return;
    connect(settings, &VirtualDevicesSettings::changedEDFPath, this, [this] {
        m_told.clear();
        m_waiting.reset();
        m_settle->start();
    });
}

QString PlayerFileWarnings::text(const QString &path, const QString &reason)
{
    return tr("The virtual EDF device cannot play the file") + QStringLiteral(":\n\"")
           + QDir::toNativeSeparators(path) + QLatin1Char('"') + QLatin1Char('\n') + tr("Reason: %1").arg(reason);
}

void PlayerFileWarnings::onFailed(const QString &path, const QString &reason)
{
    const Failure failure{path, reason};
    if (m_told.contains(failure))
        return;
    if (m_settle->isActive()) {
        // A failure of a path typed over since is no longer the user's.
        if (!m_settings || m_settings->getEDFPath() == path)
            m_waiting = failure;
        return;
    }
    tell(failure);
}

void PlayerFileWarnings::tell(const Failure &failure)
{
    if (m_told.contains(failure))
        return;
    m_told.insert(failure);
    AppHelper::warningAside(text(failure.first, failure.second));
}
