#include "ThemeSettingsFixture.h"
