#pragma once

#include "Page.h"

class PropertyListControl;
class PropertyTabWidget;

// The editor of the application settings: one tab per settings category,
// generated from the settings' metadata, and below the virtual-device tab's
// editors the virtual-device settings, shown only to advanced users with
// device debugging on.
//
// The editors are made when the page is first shown, so a start that never
// opens the page does not wait for them; the accessors below make them at
// once when they do not exist yet.
//
// GUI thread only.
class PageSettings : public Page
{
    Q_OBJECT
public:
    explicit PageSettings(DravisoneModel *model, QWidget *parent = nullptr);

    PropertyTabWidget *tabs();
    PropertyListControl *virtualDevicesPanel();
    // The tab that holds the virtual-device settings.
    int virtualDevicesTab();
    // Whether the editors have been made.
    bool isBuilt() const { return m_tabs != nullptr; }

    void setVisible(bool visible) override;

private:
    void build();
    void updateVirtualDevicesVisibility();

    PropertyTabWidget *m_tabs = nullptr;
    PropertyListControl *m_virtualDevices = nullptr;
    int m_virtualDevicesTab = -1;
};
