#pragma once

#include "VXSettings.h"

#include <QString>

// Settings whose rows show and hide by VisibleBound conditions, spread over
// numbered categories and the group without one:
//   1.Common          Signal (always), Frequency (Signal neither Random nor
//                     ECG), HeartRate (Signal ECG)
//   2.DataProcessing  AdvancedSettings, UseFIRFilter (always), FilterOrder
//                     (AdvancedSettings on and UseFIRFilter off)
//   3.UI              Highlight, Marker: both only for Signal ECG
//   (none)            Label (names a property nobody has), Note (names the
//                     NotVisible Hidden)
// Auto-saved when given a file.
class ConditionalSettingsFixture : public VXSettings
{
    Q_OBJECT
public:
    enum Wave { Random, Sine, DoubleSine, ECG };
    Q_ENUM(Wave)

    KAV_SETTING(Wave, Signal, ConditionalSettingsFixture::Random)
    Q_CLASSINFO("SignalCategory", "1.Common")

    KAV_SETTING_RANGE(double, Frequency, 10.0, 0.0, 100.0)
    Q_CLASSINFO("FrequencyCategory", "1.Common")
    Q_CLASSINFO("FrequencyVisibleBound", "Signal:!Random&&!ECG")

    KAV_SETTING_RANGE(double, HeartRate, 60.0, 1.0, 800.0)
    Q_CLASSINFO("HeartRateCategory", "1.Common")
    Q_CLASSINFO("HeartRateVisibleBound", "Signal:ECG")

    KAV_SETTING(bool, AdvancedSettings, false)
    Q_CLASSINFO("AdvancedSettingsCategory", "2.DataProcessing")

    KAV_SETTING(bool, UseFIRFilter, false)
    Q_CLASSINFO("UseFIRFilterCategory", "2.DataProcessing")

    KAV_SETTING_RANGE(int, FilterOrder, 4, 1, 16)
    Q_CLASSINFO("FilterOrderCategory", "2.DataProcessing")
    Q_CLASSINFO("FilterOrderVisibleBound", "AdvancedSettings:true;UseFIRFilter:false")

    KAV_SETTING(bool, Highlight, false)
    Q_CLASSINFO("HighlightCategory", "3.UI")
    Q_CLASSINFO("HighlightVisibleBound", "Signal:ECG")

    KAV_SETTING(QString, Marker, "")
    Q_CLASSINFO("MarkerCategory", "3.UI")
    Q_CLASSINFO("MarkerVisibleBound", "Signal:ECG")

    KAV_SETTING(QString, Label, "x")
    Q_CLASSINFO("LabelVisibleBound", "Ghost:true")

    KAV_SETTING(bool, Hidden, false)
    Q_CLASSINFO("HiddenNotVisible", "true")

    KAV_SETTING(QString, Note, "")
    Q_CLASSINFO("NoteVisibleBound", "Hidden:true")

public:
    using VXSettings::VXSettings;
};
