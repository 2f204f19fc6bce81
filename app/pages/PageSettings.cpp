#include "PageSettings.h"

#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "PropertyListControl.h"
#include "PropertyTabWidget.h"
#include "VirtualDevicesSettings.h"

#include <QVBoxLayout>

#include <algorithm>

PageSettings::PageSettings(DravisoneModel *model, QWidget *parent)
    : Page(model, parent)
{
    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DravisoneSettings *settings = model ? model->settings() : nullptr;
    m_tabs = new PropertyTabWidget(settings);
    m_tabs->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_tabs);
    if (!settings)
        return;

    m_virtualDevices = new PropertyListControl(settings->virtualDevicesSettings(), QString(),
                                               PropertyListControl::AllCategoriesEmbedded);
    m_virtualDevices->setPadding(0);
    m_virtualDevices->setContentsMargins(0, 0, 0, 0);
    // The panel appears when its box is ticked: the focus stays on the box.
    // Handed to the panel's first field, the empty file name stood framed in
    // the accent's red, as if it were wrong.
    m_virtualDevices->setAutoFocus(false);

    // The tab titles are the translated category names: with a catalogue
    // installed the raw key matches no title and the panel joins the last tab.
    m_virtualDevicesTab = m_tabs->tabIndex(QStringLiteral("6.VirtualDevices"));
    if (m_virtualDevicesTab < 0)
        m_virtualDevicesTab = std::max(0, m_tabs->tabCount() - 1);
    m_tabs->addWidgetToLayout(m_virtualDevicesTab, m_virtualDevices, -1, 0, 1, 2);
    m_tabs->setPadding(8);

    updateVirtualDevicesVisibility();
    connections << connect(settings, &BaseDravisoneSettings::changedDeviceDebug, this, [this] {
        updateVirtualDevicesVisibility();
        m_tabs->updateGeometry();
    });
    connections << connect(settings, &BaseDravisoneSettings::changedAdvancedSettings, this, [this] {
        updateVirtualDevicesVisibility();
        m_tabs->updateGeometry();
    });
}

void PageSettings::updateVirtualDevicesVisibility()
{
    const DravisoneSettings *settings = model->settings();
    m_virtualDevices->setVisible(settings->getDeviceDebug() && settings->getAdvancedSettings());
}
