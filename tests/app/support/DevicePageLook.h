#pragma once

#include <QString>

class DravisoneModel;
class QWidget;

namespace kavtest {

// The rows of every look test of the device page: light, dark built fresh
// and dark after a live switch (columns "theme" and "liveSwitch").
void addDevicePageLookRows();

// The theme the page is built in: light when the row switches to `theme`
// live later (switchThemeLive), else `theme`. Call after the model is made:
// the model binds the theme to its setting.
void selectThemeForBuild(const QString &theme, bool liveSwitch);
// Switches to `theme` while the page shows, when the row asks for it.
void switchThemeLive(const QString &theme, bool liveSwitch);

// The page at the size of a laptop screen, shown, with the model's device
// announced as started so that the live view is up; false when the page
// never showed.
bool showDevicePage(QWidget *page, DravisoneModel &model);

} // namespace kavtest
