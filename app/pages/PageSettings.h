#pragma once

#include "Page.h"

class PropertyListControl;
class PropertyTabWidget;

// The editor of the application settings: one tab per settings category,
// generated from the settings' metadata, and below the virtual-device tab's
// editors the virtual-device settings, shown only to advanced users with
// device debugging on.
//
// GUI thread only.
class PageSettings : public Page
{
    Q_OBJECT
public:
    explicit PageSettings(DravisoneModel *model, QWidget *parent = nullptr);

    PropertyTabWidget *tabs() const { return m_tabs; }
    PropertyListControl *virtualDevicesPanel() const { return m_virtualDevices; }
    // The tab that holds the virtual-device settings.
    int virtualDevicesTab() const { return m_virtualDevicesTab; }

private:
    void updateVirtualDevicesVisibility();

    PropertyTabWidget *m_tabs = nullptr;
    PropertyListControl *m_virtualDevices = nullptr;
    int m_virtualDevicesTab = -1;
};
