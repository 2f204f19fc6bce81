/*
 * Passes fixed arguments and the parent on to VXSettings.
 */
#include "SpectrumAnalisysSettings.h"

SpectrumAnalisysSettings::SpectrumAnalisysSettings(QObject *parent)
    : VXSettings(QString(), true, parent)
{
}
