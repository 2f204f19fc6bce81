#pragma once

#include "BaseDravisoneSettings.h"
#include "KavrolinthCommon.h"
#include "StyleHelper.h"

#include <QPointF>
#include <QString>

// One HRV band of a template, in Hz (x the lower, y the upper edge). Stored
// as given, even reversed; only the editor keeps each edge in 0 to 100.
#define KAV_BAND_SETTING(Name, def, templateKey)                      \
    KAV_SETTING(QPointF, Name, def)                                   \
    Q_CLASSINFO(#Name "Category", "1.Common")                         \
    Q_CLASSINFO(#Name "VisibleBound", "ECGTemplate:" templateKey)     \
    Q_CLASSINFO(#Name "Suffix", " Hz")                                \
    Q_CLASSINFO(#Name "SpecialType", "Range")                         \
    Q_CLASSINFO(#Name "Precision", "3")                               \
    Q_CLASSINFO(#Name "Minimum", "QPointF(0,0)")                      \
    Q_CLASSINFO(#Name "Maximum", "QPointF(100,100)")                  \
    Q_CLASSINFO(#Name "Step", "QPointF(0.001,0.001)")                 \
    Q_CLASSINFO(#Name "Description", #Name "Description")

// The application's settings: BaseDravisoneSettings plus the colour theme,
// the ECG template and the HRV band limits of both templates, recording and
// export behaviour, the pulse range, the RR unit, the Poincaré plot range,
// the admission of non-ECG devices and the annotation presets, all in the
// one settings file.
//
// The band settings and the bands of KavrolinthCommon are kept equal both
// ways: this object's values are handed over when it is made and on every
// change, and a band changed in KavrolinthCommon is taken over (and saved).
class DravisoneSettings : public BaseDravisoneSettings
{
    Q_OBJECT
public:
    enum OnExportBehavior { OnExport_OpenFile = 0, OnExport_OpenFolder = 1, OnExport_DoNothing = 2 };
    Q_ENUM(OnExportBehavior)

    KAV_SETTING(StyleHelper::ColorThemeEnum, ColorTheme, StyleHelper::ColorThemeEnum::System)
    Q_CLASSINFO("ColorThemeCategory", "3.UI")

    KAV_SETTING(KavrolinthCommon::ECGProcessingTemplate, ECGTemplate,
                KavrolinthCommon::ECGProcessingTemplate::Human)
    Q_CLASSINFO("ECGTemplateCategory", "1.Common")
    Q_CLASSINFO("ECGTemplateNoDefault", "true")
    Q_CLASSINFO("ECGTemplateIconRodent", ":/icons/rodent.svg")
    Q_CLASSINFO("ECGTemplateIconHuman", ":/icons/human.svg")

    KAV_BAND_SETTING(RodentVLF, QPointF(0.15,0.32), "Rodent")
    KAV_BAND_SETTING(RodentLF, QPointF(0.32,0.9), "Rodent")
    KAV_BAND_SETTING(RodentHF, QPointF(0.9,3.5), "Rodent")
    KAV_BAND_SETTING(RodentUHF, QPointF(3.5,10.00), "Rodent")
    KAV_BAND_SETTING(RodentTP, QPointF(0.15,3.5), "Rodent")
    KAV_BAND_SETTING(HumanVLF, QPointF(0.003,0.04), "Human")
    KAV_BAND_SETTING(HumanLF, QPointF(0.04,0.15), "Human")
    KAV_BAND_SETTING(HumanHF, QPointF(0.15,0.4), "Human")
    KAV_BAND_SETTING(HumanUHF, QPointF(0.4,10), "Human")
    KAV_BAND_SETTING(HumanTP, QPointF(0.003,0.4), "Human")

    KAV_SETTING(bool, ErasePatientNameAfterRecord, false)
    Q_CLASSINFO("ErasePatientNameAfterRecordCategory", "1.Common")

    KAV_SETTING(OnExportBehavior, ExportBehavior, OnExportBehavior::OnExport_OpenFile)
    Q_CLASSINFO("ExportBehaviorCategory", "3.Export")
    Q_CLASSINFO("ExportBehaviorVisibleBound", "AdvancedSettings:true")

    KAV_SETTING(KavrolinthCommon::ExportListNameFormat, ExportFormatListName,
                KavrolinthCommon::ExportListNameFormat::ExportList_Filename)
    Q_CLASSINFO("ExportFormatListNameCategory", "3.Export")
    Q_CLASSINFO("ExportFormatListNameVisibleBound", "AdvancedSettings:true")

    KAV_SETTING(bool, CalcBloodPressure, false)
    Q_CLASSINFO("CalcBloodPressureNotVisible", "true")

    KAV_SETTING_RANGE(int, PulseRangeInterval, 60, 10, 1200)
    Q_CLASSINFO("PulseRangeIntervalStep", "1")
    Q_CLASSINFO("PulseRangeIntervalCategory", "1.Common")
    Q_CLASSINFO("PulseRangeIntervalVisibleBound", "AdvancedSettings:true")
    Q_CLASSINFO("PulseRangeIntervalSuffix", " s")

    KAV_SETTING(bool, LimitRR300, true)
    Q_CLASSINFO("LimitRR300NotVisible", "true")

    KAV_SETTING(KavrolinthCommon::DimensionRR, DimensionRR, KavrolinthCommon::DimensionRR::BPM)
    Q_CLASSINFO("DimensionRRCategory", "1.Common")

    KAV_SETTING(bool, AutoPoincareScale, true)
    Q_CLASSINFO("AutoPoincareScaleNotVisible", "true")

    KAV_SETTING_RANGE(double, PoincareMinBpm, 0, 0, 2000)
    Q_CLASSINFO("PoincareMinBpmStep", "10")
    Q_CLASSINFO("PoincareMinBpmNotVisible", "true")

    KAV_SETTING_RANGE(double, PoincareMaxBpm, 600, 0, 2000)
    Q_CLASSINFO("PoincareMaxBpmStep", "10")
    Q_CLASSINFO("PoincareMaxBpmNotVisible", "true")

    KAV_SETTING(QString, ExportRRFormat, "XLSX")
    Q_CLASSINFO("ExportRRFormatNotVisible", "true")

    KAV_SETTING(bool, AllowNonECGDevices, false)
    Q_CLASSINFO("AllowNonECGDevicesCategory", "2.Devices")
    Q_CLASSINFO("AllowNonECGDevicesVisibleBound", "AdvancedSettings:true")

    KAV_SETTING(QString, LastExportFolder, "")
    Q_CLASSINFO("LastExportFolderNotVisible", "true")

    // The annotation presets (RecordLabelsModel's stored text), saved with
    // the other settings so that they outlive the program.
    KAV_SETTING(QString, RecordLabels, "")
    Q_CLASSINFO("RecordLabelsNotVisible", "true")

    // The heights the user gave the records page's signal view, intervallogram
    // and panel row ("h1,h2,h3"); empty until the user moves their splitter.
    KAV_SETTING(QString, RecordsPageViews, "")
    Q_CLASSINFO("RecordsPageViewsNotVisible", "true")

    // The width in pixels the user gave the records page's tree; 0 until the
    // user moves the border between the tree and the analysis.
    KAV_SETTING_RANGE(int, RecordsPageTree, 0, 0, 20000)
    Q_CLASSINFO("RecordsPageTreeNotVisible", "true")

public:
    // The file is not read here: the owner calls reload().
    explicit DravisoneSettings(QObject *parent = nullptr);

    // The setting that holds a band of a template ("HumanLF"); empty for a
    // band name that is not one of KavrolinthCommon::bandNames().
    static QString bandSettingName(KavrolinthCommon::ECGProcessingTemplate t, const QString &band);

private:
    void handBandOver(const QString &name);
    void takeBandsOver();

    bool m_exchangingBands = false;
};

#undef KAV_BAND_SETTING
