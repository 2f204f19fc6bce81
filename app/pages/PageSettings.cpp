#include "PageSettings.h"

#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "PropertyListControl.h"
#include "PropertyTabWidget.h"
#include "VirtualDevicesSettings.h"

#include <QGridLayout>
#include <QTabWidget>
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
    if (!settings)
        return;
    connections << connect(settings, &BaseDravisoneSettings::changedDeviceDebug, this, [this] {
        if (!isBuilt())
            return;
        updateVirtualDevicesVisibility();
        m_tabs->updateGeometry();
    });
    connections << connect(settings, &BaseDravisoneSettings::changedAdvancedSettings, this, [this] {
        if (!isBuilt())
            return;
        updateVirtualDevicesVisibility();
        m_tabs->updateGeometry();
    });
}

PropertyTabWidget *PageSettings::tabs()
{
    build();
    return m_tabs;
}

PropertyListControl *PageSettings::virtualDevicesPanel()
{
    build();
    return m_virtualDevices;
}

int PageSettings::virtualDevicesTab()
{
    build();
    return m_virtualDevicesTab;
}

void PageSettings::setVisible(bool visible)
{
    // Made before the page shows, so it appears whole in its first paint.
    if (visible)
        build();
    Page::setVisible(visible);
}

void PageSettings::build()
{
    if (isBuilt())
        return;
    DravisoneSettings *settings = model ? model->settings() : nullptr;
    // In their place from the start: a built tree moved under another
    // parent is styled again as a whole.
    m_tabs = new PropertyTabWidget(settings, this);
    m_tabs->setContentsMargins(8, 8, 8, 8);
    layout()->addWidget(m_tabs);
    if (!settings)
        return;

    // The tab titles are the translated category names: with a catalogue
    // installed the raw key matches no title and the panel joins the last tab.
    m_virtualDevicesTab = m_tabs->tabIndex(QStringLiteral("6.VirtualDevices"));
    if (m_virtualDevicesTab < 0)
        m_virtualDevicesTab = std::max(0, m_tabs->tabCount() - 1);
    auto *target = qobject_cast<PropertyListControl *>(m_tabs->getTabWidget()->widget(m_virtualDevicesTab));
    m_virtualDevices = new PropertyListControl(settings->virtualDevicesSettings(), QString(),
                                               PropertyListControl::AllCategoriesEmbedded,
                                               target ? target->getLayout()->parentWidget() : nullptr);
    m_virtualDevices->setPadding(0);
    m_virtualDevices->setContentsMargins(0, 0, 0, 0);
    // The panel appears when its box is ticked: the focus stays on the box.
    // Handed to the panel's first field, the empty file name stood framed in
    // the accent's red, as if it were wrong.
    m_virtualDevices->setAutoFocus(false);
    m_tabs->addWidgetToLayout(m_virtualDevicesTab, m_virtualDevices, -1, 0, 1, 2);
    m_tabs->setPadding(8);

    updateVirtualDevicesVisibility();
}

void PageSettings::updateVirtualDevicesVisibility()
{
    const DravisoneSettings *settings = model->settings();
    m_virtualDevices->setVisible(settings->getDeviceDebug() && settings->getAdvancedSettings());
}
