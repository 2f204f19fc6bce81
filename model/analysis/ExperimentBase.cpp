#include "ExperimentBase.h"

ExperimentBase::ExperimentBase(const QString &settingsPath, bool autoSave)
    : VXSettings(settingsPath, autoSave, nullptr, VXSettings::XML)
{
}

void ExperimentBase::readFreeTextsUpTo(qsizetype characters)
{
    readTextsUpTo({QStringLiteral("PatientName"), QStringLiteral("PatientComment")}, characters);
}
