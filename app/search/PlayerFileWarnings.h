#pragma once

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QTimer;
class VirtualDevicesSettings;
class VorbexCore;

// Tells the user, in a box that waits for nothing, that the EDF player cannot
// play the file of the virtual-device settings (no such file, a folder, a
// file it refuses) or stopped playing it, naming the file and the reason.
//
// Every search meets the file anew, and a lost device's reconnect searches
// every few seconds: a file and reason told are not told again until the
// path changes or the player is listed with the file (it opens again).
// While the user types a path, every keystroke is a new path and a new
// search: a failure comes as a box only once the path has stayed unchanged
// for a moment (settleMs), so no box is shown for the half-typed ones.
//
// The main window makes one for the program. GUI thread only.
class PlayerFileWarnings : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSettleMs = 1500;

    PlayerFileWarnings(VorbexCore *hub, VirtualDevicesSettings *settings, QObject *parent = nullptr,
                       int settleMs = kSettleMs);

    // The box's text.
    static QString text(const QString &path, const QString &reason);

private:
    using Failure = QPair<QString, QString>; // path, reason

    void onFailed(const QString &path, const QString &reason);
    void tell(const Failure &failure);

    QPointer<VirtualDevicesSettings> m_settings;
    QSet<Failure> m_told;
    // A failure of a path just set, told when the path stays.
    std::optional<Failure> m_waiting;
    QTimer *m_settle = nullptr;
};
