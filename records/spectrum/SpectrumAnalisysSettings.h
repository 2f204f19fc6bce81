#pragma once

#include "VXSettings.h"

// What the spectrum table of a record shows for each rhythm, and how much of
// the window is tapered. Lives in memory only (no file).
class SpectrumAnalisysSettings : public VXSettings
{
    Q_OBJECT
public:
    enum SpectrumCalcVar {
        PowerIndex = 0,
        Power = 1,
        PowerSum = 2,
        Sum = 3,
        Percentage = 4,
        Integral = 5,
        Maximum = 6,
        Dominant = 7,
        DominantCoarse = 8,
        WeightedAverage = 9
    };
    Q_ENUM(SpectrumCalcVar)

private:
    KAV_SETTING_RANGE(int, HannWindowSize, 20, 0, 50)
    Q_CLASSINFO("HannWindowSizeStep", "1")
    Q_CLASSINFO("HannWindowSizeSuffix", "%")

    KAV_SETTING(SpectrumAnalisysSettings::SpectrumCalcVar, CalcType, SpectrumAnalisysSettings::PowerIndex)

public:
    explicit SpectrumAnalisysSettings(QObject *parent = nullptr);
};
