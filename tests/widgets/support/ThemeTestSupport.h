#pragma once

#include <QString>

class StyleHelper;

namespace kavtest {

// Registers the six "Roboto Condensed" faces of the resources and makes the
// family the application font at 16 pixels, as the application does before
// anything reads the theme manager. False when a face does not load.
bool useApplicationFont();

// Registers what the application registers, in its order: the kit template,
// the application's own sheet, the light and dark themes and the accent
// "#C44". Selects nothing.
void registerApplicationThemes(StyleHelper *manager);

// Installs the English catalogues the program links, as a user who chose
// English reads the texts; false when there are none. Widgets built before
// keep their texts.
bool useEnglishCatalogues();

} // namespace kavtest
