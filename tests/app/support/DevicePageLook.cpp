/*
 * Takes the device page through one row of a look test: select the build theme, show the page and
 * announce its device, then switch the theme if the row is live, delivering queued calls after
 * each change.
 */
#include "DevicePageLook.h"

#include "DravisoneModel.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "VorbexCore.h"

#include <QtTest>

namespace kavtest {

void addDevicePageLookRows()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("liveSwitch");
    QTest::newRow("light") << "light" << false;
    QTest::newRow("dark") << "dark" << false;
    QTest::newRow("dark after a live switch") << "dark" << true;
}

void selectThemeForBuild(const QString &theme, bool liveSwitch)
{
    // For "dark" with liveSwitch true this selects "light", so that the later switch is a real
    // change.
    StyleHelper::Instance()->selectTheme(liveSwitch ? QStringLiteral("light") : theme);
    deliverQueued();
}

void switchThemeLive(const QString &theme, bool liveSwitch)
{
    if (!liveSwitch)
        return;
    StyleHelper::Instance()->selectTheme(theme);
    deliverQueued();
}

bool showDevicePage(QWidget *page, DravisoneModel &model)
{
    page->resize(1280, 720);
    page->show();
    if (!QTest::qWaitForWindowExposed(page))
        return false;
    emit model.core()->deviceStarted();
    deliverQueued();
    return true;
}

} // namespace kavtest
