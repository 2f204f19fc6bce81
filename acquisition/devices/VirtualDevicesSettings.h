#pragma once

#include "GeneratorVirtualDevice.h"
#include "VXSettings.h"

// Settings of the two virtual devices, kept in "VirtualDevices.xml": whether
// they are offered at all, the generator's waveform and parameters, and the
// EDF file the player plays. The hub hands them to the generator on every
// change. Display names, the category "6.VirtualDevices" and the units are
// translated in the context "Generic", the waveform names in "GeneratorType".
class VirtualDevicesSettings : public VXSettings
{
    Q_OBJECT

    KAV_SETTING(bool, IsEnabled, false)
    Q_CLASSINFO("IsEnabledNotVisible", "true")

    KAV_SETTING(GeneratorVirtualDevice::GeneratorType, SignalType,
                GeneratorVirtualDevice::GeneratorType::Random)
    Q_CLASSINFO("SignalTypeCategory", "VirtualDevices")

    KAV_SETTING_RANGE(double, GeneratorECGbpm, 60.0, 1.0, 800.0)
    Q_CLASSINFO("GeneratorECGbpmSuffix", " bpm")
    Q_CLASSINFO("GeneratorECGbpmCategory", "VirtualDevices")
    Q_CLASSINFO("GeneratorECGbpmPrecision", "1")
    Q_CLASSINFO("GeneratorECGbpmVisibleBound", "SignalType:ECG")
    Q_CLASSINFO("GeneratorECGbpmStep", "0.1")

    KAV_SETTING_RANGE(double, GeneratorECGHRV, 1.1, 1.0, 2.0)
    Q_CLASSINFO("GeneratorECGHRVCategory", "VirtualDevices")
    Q_CLASSINFO("GeneratorECGHRVPrecision", "2")
    Q_CLASSINFO("GeneratorECGHRVVisibleBound", "SignalType:ECG")
    Q_CLASSINFO("GeneratorECGHRVStep", "0.01")

    KAV_SETTING_RANGE(int, GeneratorSamplingRate, 125, 10, 2000)
    Q_CLASSINFO("GeneratorSamplingRateSuffix", " Hz")
    Q_CLASSINFO("GeneratorSamplingRateCategory", "VirtualDevices")
    Q_CLASSINFO("GeneratorSamplingRateStep", "1")

    KAV_SETTING_RANGE(double, GeneratorBaseFrequency, 10.0, 0.0, 100.0)
    Q_CLASSINFO("GeneratorBaseFrequencySuffix", " Hz")
    Q_CLASSINFO("GeneratorBaseFrequencyCategory", "VirtualDevices")
    Q_CLASSINFO("GeneratorBaseFrequencyPrecision", "1")
    Q_CLASSINFO("GeneratorBaseFrequencyVisibleBound", "SignalType:!Random&&!ECG")
    Q_CLASSINFO("GeneratorBaseFrequencyStep", "0.1")

    KAV_SETTING_RANGE(double, GeneratorSecondFrequency, 2.0, 0.0, 100.0)
    Q_CLASSINFO("GeneratorSecondFrequencySuffix", " Hz")
    Q_CLASSINFO("GeneratorSecondFrequencyCategory", "VirtualDevices")
    Q_CLASSINFO("GeneratorSecondFrequencyVisibleBound", "SignalType:DoubleSine|ModulatedSine")
    Q_CLASSINFO("GeneratorSecondFrequencyPrecision", "1")
    Q_CLASSINFO("GeneratorSecondFrequencyStep", "0.1")

    KAV_SETTING_RANGE(double, GeneratorAmplitude, 250.0, 1.0, 10000.0)
    Q_CLASSINFO("GeneratorAmplitudeSuffix", " uV")
    Q_CLASSINFO("GeneratorAmplitudePrefix", "!-±")
    Q_CLASSINFO("GeneratorAmplitudeCategory", "VirtualDevices")
    Q_CLASSINFO("GeneratorAmplitudePrecision", "1")
    Q_CLASSINFO("GeneratorAmplitudeStep", "0.1")

    KAV_SETTING_RANGE(double, GeneratorFrequencyIncrement, 0.0, 0.0, 100.0)
    Q_CLASSINFO("GeneratorFrequencyIncrementSuffix", " Hz")
    Q_CLASSINFO("GeneratorFrequencyIncrementCategory", "VirtualDevices")
    Q_CLASSINFO("GeneratorFrequencyIncrementVisibleBound", "SignalType:!Random&&!ECG")
    Q_CLASSINFO("GeneratorFrequencyIncrementPrecision", "1")
    Q_CLASSINFO("GeneratorFrequencyIncrementStep", "0.1")

    KAV_SETTING_RANGE(double, WhiteNoiseAmplitude, 0.0, 0.0, 100.0)
    Q_CLASSINFO("WhiteNoiseAmplitudeSuffix", " uV")
    Q_CLASSINFO("WhiteNoiseAmplitudeCategory", "VirtualDevices")
    Q_CLASSINFO("WhiteNoiseAmplitudeVisibleBound", "SignalType:!Random")
    Q_CLASSINFO("WhiteNoiseAmplitudePrecision", "2")
    Q_CLASSINFO("WhiteNoiseAmplitudeStep", "0.01")

    KAV_SETTING(QString, GeneratorChannelNames, "O1,T3,Fp1,Fp2,T4,O2")
    Q_CLASSINFO("GeneratorChannelNamesCategory", "VirtualDevices")

    KAV_SETTING(QString, EDFPath, "")
    Q_CLASSINFO("EDFPathCategory", "VirtualDevices")
    Q_CLASSINFO("EDFPathSpecialType", "PickFile:*.edf")

public:
    // The application settings make it over "VirtualDevices.xml" beside their
    // own file, with auto-save on, and call reload() at once.
    using VXSettings::VXSettings;
};
