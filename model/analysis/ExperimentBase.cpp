#include "ExperimentBase.h"

ExperimentBase::ExperimentBase(const QString &settingsPath, bool autoSave)
    : VXSettings(settingsPath, autoSave, nullptr, VXSettings::XML)
{
}
