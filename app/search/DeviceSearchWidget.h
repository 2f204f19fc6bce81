#pragma once

#include "BluetoothAdapterCheck.h"
#include "ConnectionHelper.h"
#include "DeviceInfo.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class DravisoneDeviceButton;
class DravisoneModel;
class IconWidget;
class NScrollViewer;
class NTimer;
class QLabel;
class QLineEdit;
class QPushButton;
class VorbexCore;

// The device page's search tab: starts and stops the hub's search, lists the
// found devices by name with a filter, offers to stop the running device,
// warns when no Bluetooth adapter is usable and covers itself while the hub
// connects a device.
class DeviceSearchWidget : public QWidget
{
    Q_OBJECT
public:
    DeviceSearchWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent = nullptr);
    ~DeviceSearchWidget() override;

    // How long the connecting panel stays without a deviceStarted, and how
    // often the adapter is asked again; read when the widget is built.
    static inline int ConnectingTimeoutMs = 10000;
    static inline int BluetoothCheckIntervalMs = 3000;
    // The adapter question; empty = the platform's. Runs on a worker thread.
    static inline BluetoothAdapterCheck::Probe adapterProbe;

    QList<DravisoneDeviceButton *> buttons() const { return m_buttons; }
    // The buttons shown, in list order.
    QList<DravisoneDeviceButton *> shownButtons() const;

protected:
    void refresh(bool clearList);
    void addDeviceButton(const DeviceInfo &info);
    bool hasDeviceButton(const QString &name) const;
    void populate();
    void applyFilter();
    void onSearchRowClicked();
    void onDeviceStarting();
    void hideConnectingPanel();
    // Asks the adapter on a worker thread; the answer arrives queued.
    void checkBluetooth();
    void setBluetoothUsable(bool usable);

    DravisoneModel *m_model = nullptr;
    VorbexCore *m_hub = nullptr;
    QList<DravisoneDeviceButton *> m_buttons;
    QList<DravisoneDeviceButton *> m_shown; // in list order
    QString m_filterText;
    bool m_initialised = false;
    QLineEdit *m_filter = nullptr;
    NScrollViewer *m_list = nullptr;
    QPushButton *m_searchRow = nullptr;
    QPushButton *m_stopRow = nullptr;
    QLabel *m_status = nullptr;
    IconWidget *m_searchIcon = nullptr;
    QLabel *m_noDevices = nullptr;
    QLabel *m_noMatch = nullptr;
    QPushButton *m_bluetoothWarning = nullptr;
    QWidget *m_connectingPanel = nullptr;
    NTimer *m_connectingTimer = nullptr;
    NTimer *m_bluetoothTimer = nullptr;
    // One adapter question at a time: a slow platform answer must not pile
    // up a question every tick.
    std::shared_ptr<std::atomic_bool> m_checkRunning;
    ConnectionHelper m_connections;
};
