#pragma once

#include "StyleHelper.h"
#include "VXSettings.h"

// Settings that choose the theme the way the application's do: an enum
// property of the theme manager's type, a text property that names a theme
// in words, and an unrelated property beside them. Kept in memory only.
class ThemeSettingsFixture : public VXSettings
{
    Q_OBJECT
public:
    KAV_SETTING(StyleHelper::ColorThemeEnum, ColorTheme, StyleHelper::System)
    KAV_SETTING(QString, ThemeName, "light")
    KAV_SETTING(int, Other, 0)

public:
    using VXSettings::VXSettings;
};
