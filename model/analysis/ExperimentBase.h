#pragma once

#include "KavrolinthCommon.h"
#include "VXSettings.h"

#include <QString>

// The patient-level part of a record's analysis settings: who was recorded,
// a comment and the ECG template (human or rodent). Saved by the settings
// framework like every other settings object, in XML.
class ExperimentBase : public VXSettings
{
    Q_OBJECT

    KAV_SETTING(QString, PatientName, "")
    Q_CLASSINFO("PatientNameNoDefault", "true")

    KAV_SETTING(QString, PatientComment, "")
    Q_CLASSINFO("PatientCommentNoDefault", "true")

    KAV_SETTING(KavrolinthCommon::ECGProcessingTemplate, ECGTemplate,
                KavrolinthCommon::ECGProcessingTemplate::Human)
    Q_CLASSINFO("ECGTemplateNoDefault", "true")
    Q_CLASSINFO("ECGTemplateIconHuman", ":/icons/human.svg")
    Q_CLASSINFO("ECGTemplateIconRodent", ":/icons/rodent.svg")

public:
    // Over settingsPath, XML; the file is not read here (call reload()). With
    // an empty path and auto-save off the object is an empty value held in
    // memory.
    explicit ExperimentBase(const QString &settingsPath = QString(), bool autoSave = false);

    // For a reader that never writes the file and shows the beginning of
    // the subject and the comment alone: each is read no further than
    // `characters` characters (ending with "…" where it goes on), whatever
    // their size in the file. Before the file is read.
    void readFreeTextsUpTo(qsizetype characters);

private:
    // The subject and the comment: free texts of any length, read apart
    // from the rest of the file (VXSettings::readTextsApart) unless a
    // reader takes their beginning alone.
    static QStringList freeTexts();
};
