#include "PhysicalUnit.h"

double PhysicalUnit::microvoltFactor(const QString &unit)
{
    QString text = unit.trimmed().toLower();
    if (text.endsWith(QStringLiteral("volts")))
        text.chop(1);
    if (text == QStringLiteral("v") || text == QStringLiteral("volt"))
        return 1e6;
    // "MV" too: no body signal is measured in megavolts.
    if (text == QStringLiteral("mv") || text == QStringLiteral("millivolt"))
        return 1e3;
    // Microvolts in any spelling, and every unit that is no voltage.
    return 1.0;
}
