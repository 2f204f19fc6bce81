#include "ExperimentBase.h"

ExperimentBase::ExperimentBase(const QString &settingsPath, bool autoSave)
    : VXSettings(settingsPath, autoSave, nullptr, VXSettings::XML)
{
    // A whole document pasted into a comment is a comment still.
    readTextsApart(freeTexts());
}

QStringList ExperimentBase::freeTexts()
{
    return {QStringLiteral("PatientName"), QStringLiteral("PatientComment")};
}

void ExperimentBase::readFreeTextsUpTo(qsizetype characters)
{
    readTextsUpTo(freeTexts(), characters);
}
