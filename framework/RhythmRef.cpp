#include "RhythmRef.h"

RhythmRef::RhythmRef(const QString &name, const QString &symbol, float from, float to,
                     const QString &colorName)
    : name(name), symbol(symbol), colorName(colorName), from(from), to(to)
{
    // Checked first so that an unknown name does not print a warning.
    if (QColor::isValidColor(colorName))
        color = QColor(colorName);
}
