#pragma once

#include "ConnectionHelper.h"
#include "DeviceInfo.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>

class BatteryWidget;
class QLabel;
class VorbexCore;

// One found device in the device search list: model picture, name, channel
// summary, the battery while it runs, the favourite star and the countdown of
// the favourite's automatic start. A click starts the device through the hub.
class DravisoneDeviceButton : public QPushButton
{
    Q_OBJECT
public:
    DravisoneDeviceButton(DeviceInfo info, VorbexCore *hub, QWidget *parent = nullptr);
    ~DravisoneDeviceButton() override;

    QString name() const { return m_name; }
    DeviceInfo info() const { return m_info; }

    // The resource path of the model picture for a device name.
    static QString iconPath(const QString &deviceName);
    // "Automontage, 8ch@250Hz"; virtual devices leave out the montage word.
    static QString deviceSummary(const DeviceInfo &info);

    QPushButton *summaryButton() const { return m_summary; }
    QPushButton *starButton() const { return m_star; }
    QPushButton *countdownLine() const { return m_countdown; }
    BatteryWidget *battery() const { return m_battery; }
    // The montage dialog while it is open; null otherwise.
    QDialog *montageDialog() const { return m_montageDialog; }

signals:
    void selected(QString name);

public slots:
    void showCountdown(int seconds);
    // The montage files of the device's model, seeded with its default
    // montage, in a modal dialog deleted when it closes (a real device only).
    void openMontageDialog();

private:
    void onClicked();
    void onBatteryLevel(int level);
    void updateStarIcon(bool checked);

    QString m_name;
    DeviceInfo m_info;
    VorbexCore *m_hub = nullptr;
    QLabel *m_nameLabel = nullptr;
    BatteryWidget *m_battery = nullptr;
    QPushButton *m_summary = nullptr;
    QPushButton *m_star = nullptr;
    QPushButton *m_countdown = nullptr;
    QPointer<QDialog> m_montageDialog;
    ConnectionHelper m_connections;
};
