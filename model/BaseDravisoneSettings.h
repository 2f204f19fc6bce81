#pragma once

#include "QuillotarDevice.h"
#include "VXSettings.h"

#include <QString>

class VirtualDevicesSettings;

// The application-wide settings that are not about HRV analysis: interface
// language, device search at start, the live filter chain, display scales,
// full-screen mode, the favourite device, the update check, the side files
// of a recording, the virtual-device switch and the belt sensors. Kept in
// the file named by SettingsFilePath, rewritten on every change; the
// virtual-device settings live beside it in "VirtualDevices.xml".
//
// Only DravisoneSettings is ever made; it adds the analysis settings to the
// same file. Display names, categories and descriptions are translated in
// the context "Generic", the language names in "DravisoneLanguage".
class BaseDravisoneSettings : public VXSettings
{
    Q_OBJECT
public:
    enum DravisoneLanguage { en_US = 0, ru_RU = 1 };
    Q_ENUM(DravisoneLanguage)

    // The application settings file. Start-up sets it before the settings
    // object is made; empty keeps every setting in memory.
    static inline QString SettingsFilePath;
    // The virtual devices' file beside a settings file; empty for an empty
    // settings file path.
    static QString virtualDevicesFilePath(const QString &settingsFile);

    // The system language when it is one of the enumeration's and has
    // catalogues, else English: a first start on an English system must not
    // store Russian for the next start to pick up.
    static DravisoneLanguage defaultLanguage();
    Q_INVOKABLE QString defaultLanguageKey() const;

    // The update check's endpoint for a server address: "https://", the
    // address (host, optional port and path) and "/repo/version.php". Empty
    // for an empty address, one that names a scheme other than https, or one
    // with a query or fragment the path could not follow.
    static QString updateCheckUrl(const QString &address);

    KAV_SETTING_DEFAULT_FROM(DravisoneLanguage, Language, defaultLanguage(), "defaultLanguageKey()")
    Q_CLASSINFO("LanguageCategory", "1.Common")
    Q_CLASSINFO("LanguageIcon", ":/icons/translate.svg")
    Q_CLASSINFO("LanguageNoDefault", "true")

    KAV_SETTING(bool, StartDeviceSearchOnStartup, true)
    Q_CLASSINFO("StartDeviceSearchOnStartupCategory", "1.Common")

    KAV_SETTING(bool, AdvancedSettings, false)
    Q_CLASSINFO("AdvancedSettingsCategory", "1.Common")

    KAV_SETTING_RANGE(double, HPF, 0.15, 0, 100)
    Q_CLASSINFO("HPFStep", "0.01")
    Q_CLASSINFO("HPFCategory", "2.DataProcessing")
    Q_CLASSINFO("HPFVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("HPFSuffix", " Hz")
    Q_CLASSINFO("HPFPrecision", "2")
    Q_CLASSINFO("HPFSuggestions", "0, 0.1, 0.15, 0.25, 0.5, 1, 1.5, 2, 4, 100, 1000")
    Q_CLASSINFO("HPFDescription", "High pass filter")

    KAV_SETTING_RANGE(double, LPF, 100, 0, 1000)
    Q_CLASSINFO("LPFStep", "0.1")
    Q_CLASSINFO("LPFCategory", "2.DataProcessing")
    Q_CLASSINFO("LPFVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("LPFSuffix", " Hz")
    Q_CLASSINFO("LPFPrecision", "1")
    Q_CLASSINFO("LPFSuggestions", "0, 30, 40, 45, 50, 70, 100")
    Q_CLASSINFO("LPFDescription", "Low pass filter")

    KAV_SETTING_RANGE(double, BSF, 50, 0, 1000)
    Q_CLASSINFO("BSFStep", "0.1")
    Q_CLASSINFO("BSFCategory", "2.DataProcessing")
    Q_CLASSINFO("BSFVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("BSFSuffix", " Hz")
    Q_CLASSINFO("BSFPrecision", "1")
    Q_CLASSINFO("BSFSuggestions", "0, 50, 60")
    Q_CLASSINFO("BSFDescription", "Band stop filter")

    KAV_SETTING_RANGE(double, BSF2, 0, 0, 100)
    Q_CLASSINFO("BSF2Step", "0.1")
    Q_CLASSINFO("BSF2Category", "2.DataProcessing")
    Q_CLASSINFO("BSF2VisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("BSF2Suffix", " Hz")
    Q_CLASSINFO("BSF2Precision", "1")
    Q_CLASSINFO("BSF2Suggestions", "0, 25, 50, 60, 100")
    Q_CLASSINFO("BSF2Description", "Secondary band stop filter")

    KAV_SETTING(bool, UseFIRFilter, true)
    Q_CLASSINFO("UseFIRFilterCategory", "2.DataProcessing")
    Q_CLASSINFO("UseFIRFilterVisibleBinded", "AdvancedSettings:true")

    KAV_SETTING_RANGE(int, HPFOrder, 4, 1, 4)
    Q_CLASSINFO("HPFOrderStep", "1")
    Q_CLASSINFO("HPFOrderCategory", "2.DataProcessing")
    Q_CLASSINFO("HPFOrderVisibleBinded", "AdvancedSettings:true;UseFIRFilter:false")

    KAV_SETTING_RANGE(int, LPFOrder, 4, 1, 4)
    Q_CLASSINFO("LPFOrderStep", "1")
    Q_CLASSINFO("LPFOrderCategory", "2.DataProcessing")
    Q_CLASSINFO("LPFOrderVisibleBinded", "AdvancedSettings:true;UseFIRFilter:false")

    KAV_SETTING_RANGE(int, HPFOrderFIR, 2, 1, 2)
    Q_CLASSINFO("HPFOrderFIRStep", "1")
    Q_CLASSINFO("HPFOrderFIRCategory", "2.DataProcessing")
    Q_CLASSINFO("HPFOrderFIRVisibleBinded", "AdvancedSettings:true;UseFIRFilter:true")

    KAV_SETTING_RANGE(int, LPFOrderFIR, 1, 1, 2)
    Q_CLASSINFO("LPFOrderFIRStep", "1")
    Q_CLASSINFO("LPFOrderFIRCategory", "2.DataProcessing")
    Q_CLASSINFO("LPFOrderFIRVisibleBinded", "AdvancedSettings:true;UseFIRFilter:true")

    KAV_SETTING(bool, FullScreen, false)
    Q_CLASSINFO("FullScreenCategory", "3.UI")
    Q_CLASSINFO("FullScreenVisibleBinded", "AdvancedSettings:true")

    KAV_SETTING_RANGE(double, VisualYScale, 10, 0.1, 10000)
    Q_CLASSINFO("VisualYScaleStep", "10")
    Q_CLASSINFO("VisualYScaleCategory", "3.UI")
    Q_CLASSINFO("VisualYScaleVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("VisualYScaleSuffix", " uV/mm")
    Q_CLASSINFO("VisualYScalePrecision", "1")
    Q_CLASSINFO("VisualYScaleSuggestions",
                "0.1, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000")

    KAV_SETTING_RANGE(int, VisualXSeconds, 50, 10, 1000)
    Q_CLASSINFO("VisualXSecondsStep", "5")
    Q_CLASSINFO("VisualXSecondsCategory", "3.UI")
    Q_CLASSINFO("VisualXSecondsVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("VisualXSecondsSuffix", " mm/s")
    Q_CLASSINFO("VisualXSecondsPrecision", "0")
    Q_CLASSINFO("VisualXSecondsSuggestions", "10, 25, 50, 100, 200, 500, 1000")

    KAV_SETTING_RANGE(int, VisualYOfflineScaleuVPerMM, 20, 1, 10000)
    Q_CLASSINFO("VisualYOfflineScaleuVPerMMStep", "10")
    Q_CLASSINFO("VisualYOfflineScaleuVPerMMCategory", "3.UI")
    Q_CLASSINFO("VisualYOfflineScaleuVPerMMVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("VisualYOfflineScaleuVPerMMSuffix", " uV/mm")

    KAV_SETTING_RANGE(int, VisualXOfflineMMPerSecond, 50, 10, 1000)
    Q_CLASSINFO("VisualXOfflineMMPerSecondStep", "10")
    Q_CLASSINFO("VisualXOfflineMMPerSecondCategory", "3.UI")
    Q_CLASSINFO("VisualXOfflineMMPerSecondVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("VisualXOfflineMMPerSecondSuffix", " mm/s")

    KAV_SETTING(bool, VisualAntialiasing, true)
    Q_CLASSINFO("VisualAntialiasingCategory", "3.UI")
    Q_CLASSINFO("VisualAntialiasingVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("VisualAntialiasingIcon", ":/Images/antialiasing.svg")

    KAV_SETTING(bool, VisualRawGraphicMode, false)
    Q_CLASSINFO("VisualRawGraphicModeCategory", "3.UI")
    Q_CLASSINFO("VisualRawGraphicModeVisibleBinded", "AdvancedSettings:true")
    Q_CLASSINFO("VisualRawGraphicModeIcon", ":/Images/raw-graphic.svg")

    // The advertised name of the device started automatically when found.
    KAV_SETTING(QString, FavoriteDevice, "")
    Q_CLASSINFO("FavoriteDeviceNotVisible", "true")

    KAV_SETTING(bool, CheckForNewVersion, true)
    Q_CLASSINFO("CheckForNewVersionCategory", "1.Common")

    KAV_SETTING(bool, ForcedVersionCheck, true)
    Q_CLASSINFO("ForcedVersionCheckCategory", "1.Common")
    Q_CLASSINFO("ForcedVersionCheckVisibleBinded", "AdvancedSettings:true")

    KAV_SETTING(bool, DeviceDebug, false)
    Q_CLASSINFO("DeviceDebugCategory", "6.VirtualDevices")
    Q_CLASSINFO("DeviceDebugVisibleBinded", "AdvancedSettings:true")

    KAV_SETTING(bool, RecordRawEDFAlongside, true)
    Q_CLASSINFO("RecordRawEDFAlongsideCategory", "2.DataProcessing")
    Q_CLASSINFO("RecordRawEDFAlongsideVisibleBinded", "AdvancedSettings:true")

    KAV_SETTING(bool, RecordTDFAlongside, false)
    Q_CLASSINFO("RecordTDFAlongsideCategory", "2.DataProcessing")
    Q_CLASSINFO("RecordTDFAlongsideVisibleBinded", "AdvancedSettings:true")

    KAV_SETTING(bool, AllowCustomMontage, false)
    Q_CLASSINFO("AllowCustomMontageCategory", "1.Common")
    Q_CLASSINFO("AllowCustomMontageNotVisible", "AdvancedSettings:true")
    Q_CLASSINFO("AllowCustomMontageVisibleBound", "AdvancedSettings:true")

    KAV_SETTING(QuillotarDevice::TW2_Frequency, TW2_Frequency, QuillotarDevice::TW2_Frequency_1000Hz)
    Q_CLASSINFO("TW2_FrequencyCategory", "2.Devices")
    Q_CLASSINFO("TW2_FrequencyVisibleBound", "AdvancedSettings:true")
    Q_CLASSINFO("TW2_FrequencyIcon", ":/Images/DravisoneDevices/QuillotarMini.svg")

    KAV_SETTING(QuillotarDevice::EmgVira_Frequency, EmgVira_Frequency,
                QuillotarDevice::EmgVira_Frequency_1000Hz)
    Q_CLASSINFO("EmgVira_FrequencyCategory", "2.Devices")
    Q_CLASSINFO("EmgVira_FrequencyVisibleBound", "AdvancedSettings:true")
    Q_CLASSINFO("EmgVira_FrequencyIcon", ":/Images/DravisoneDevices/EMG-VIRA.svg")

    KAV_SETTING_RANGE(int, EmsVira_eEMG_AveragingWindow, 100, 10, 100)
    Q_CLASSINFO("EmsVira_eEMG_AveragingWindowStep", "1")
    Q_CLASSINFO("EmsVira_eEMG_AveragingWindowCategory", "2.Devices")
    Q_CLASSINFO("EmsVira_eEMG_AveragingWindowNotVisible", "true")
    Q_CLASSINFO("EmsVira_eEMG_AveragingWindowSuffix", " ms")

    KAV_SETTING(QuillotarDevice::ExG_Accelerometer, EmgVira_AccelerometerRange,
                QuillotarDevice::ExG_Accelerometer::ExG_Accelerometer_pm2)
    Q_CLASSINFO("EmgVira_AccelerometerRangeCategory", "2.Devices")
    Q_CLASSINFO("EmgVira_AccelerometerRangeNotVisible", "true")
    Q_CLASSINFO("EmgVira_AccelerometerRangeVisibleBound", "AdvancedSettings:true")

    KAV_SETTING(QuillotarDevice::ExG_Gyro, EmgVira_GyroRange, QuillotarDevice::ExG_Gyro::ExG_Gyro_pm1000)
    Q_CLASSINFO("EmgVira_GyroRangeCategory", "2.Devices")
    Q_CLASSINFO("EmgVira_GyroRangeNotVisible", "true")
    Q_CLASSINFO("EmgVira_GyroRangeVisibleBound", "AdvancedSettings:true")

    KAV_SETTING(QuillotarDevice::EcgVira_Frequency, EcgVira_Frequency,
                QuillotarDevice::EcgVira_Frequency_1000Hz)
    Q_CLASSINFO("EcgVira_FrequencyCategory", "2.Devices")
    Q_CLASSINFO("EcgVira_FrequencyVisibleBound", "AdvancedSettings:true")
    Q_CLASSINFO("EcgVira_FrequencyIcon", ":/Images/DravisoneDevices/ECG-VIRA.svg")

    KAV_SETTING(QuillotarDevice::ExG_Accelerometer, EcgVira_AccelerometerRange,
                QuillotarDevice::ExG_Accelerometer::ExG_Accelerometer_pm2)
    Q_CLASSINFO("EcgVira_AccelerometerRangeCategory", "2.Devices")
    Q_CLASSINFO("EcgVira_AccelerometerRangeNotVisible", "true")

    // Where the update check asks for a newer version: a host name (with
    // an optional port) or an https address. No server is built in; while
    // this is empty the program asks nobody.
    KAV_SETTING(QString, UpdateServer, "")
    Q_CLASSINFO("UpdateServerCategory", "1.Common")
    Q_CLASSINFO("UpdateServerVisibleBound", "AdvancedSettings:true")
    Q_CLASSINFO("UpdateServerDescription", "Update server address; no update check while empty")

public:
    // Makes the virtual-device settings beside SettingsFilePath and loads
    // them; the application settings themselves are read by reload().
    explicit BaseDravisoneSettings(QObject *parent = nullptr);

    // Owned by this object; never null.
    VirtualDevicesSettings *virtualDevicesSettings() const;

private:
    VirtualDevicesSettings *m_virtualDevices = nullptr;
};
