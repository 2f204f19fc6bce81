#pragma once

#include "KavrolinthCommon.h"
#include "VXSettings.h"

// The analysis settings of one record (patient fields, ECG template, channel,
// filters and scale) as a settings object of their own, editable and saved
// like every other, without categories or conditions.
class PostProcessingSettings : public VXSettings
{
    Q_OBJECT

    KAV_SETTING(QString, PatientName, "")
    KAV_SETTING(QString, PatientComment, "")

    KAV_SETTING(KavrolinthCommon::ECGProcessingTemplate, ECGTemplate,
                KavrolinthCommon::ECGProcessingTemplate::Human)
    Q_CLASSINFO("ECGTemplateIconRodent", ":/icons/rodent.svg")
    Q_CLASSINFO("ECGTemplateIconHuman", ":/icons/human.svg")

    KAV_SETTING_RANGE(int, ChannelIndex, 1, 1, 100)
    Q_CLASSINFO("ChannelIndexStep", "1")

    KAV_SETTING_RANGE(float, HPF, 0, 0, 200)
    Q_CLASSINFO("HPFStep", "0.1f")
    Q_CLASSINFO("HPFSuffix", " Hz")
    Q_CLASSINFO("HPFDescription", "High pass filter")

    KAV_SETTING_RANGE(float, LPF, 0, 0, 200)
    Q_CLASSINFO("LPFStep", "0.1f")
    Q_CLASSINFO("LPFSuffix", " Hz")
    Q_CLASSINFO("LPFDescription", "Low pass filter")

    KAV_SETTING_RANGE(float, BSF, 0, 0, 200)
    Q_CLASSINFO("BSFStep", "0.1f")
    Q_CLASSINFO("BSFSuffix", " Hz")
    Q_CLASSINFO("BSFDescription", "Band stop filter")

    KAV_SETTING_RANGE(float, Scale, 1, -100, 200)
    Q_CLASSINFO("ScaleStep", "0.1f")

public:
    // The file is not read here: call reload().
    using VXSettings::VXSettings;
};
