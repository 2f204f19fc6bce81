#pragma once

#include "AbstractDevice.h"

// The Bluetooth LE driver of the belt family: the EEG belt and head cap, the
// EMG sensor and the ECG sensor.
//
// Rates and sensor ranges are class-wide rather than per device: the
// application model writes them from its settings, and a belt reads them
// whenever it starts or is sent its settings. The enumerators' names are
// translatable texts in the context named after their enumeration.
class QuillotarDevice : public AbstractDevice
{
    Q_OBJECT
public:
    enum TW2_Frequency {
        TW2_Frequency_125Hz = 125,
        TW2_Frequency_250Hz = 250,
        TW2_Frequency_500Hz = 500,
        TW2_Frequency_1000Hz = 1000
    };
    Q_ENUM(TW2_Frequency)
    enum EmgVira_Frequency { EmgVira_Frequency_1000Hz = 1000, EmgVira_Frequency_2000Hz = 2000 };
    Q_ENUM(EmgVira_Frequency)
    enum EcgVira_Frequency {
        EcgVira_Frequency_500Hz = 500,
        EcgVira_Frequency_1000Hz = 1000,
        EcgVira_Frequency_2000Hz = 2000
    };
    Q_ENUM(EcgVira_Frequency)
    enum ExG_Accelerometer {
        ExG_Accelerometer_pm2 = 0,
        ExG_Accelerometer_pm4 = 1,
        ExG_Accelerometer_pm8 = 2,
        ExG_Accelerometer_pm16 = 3
    };
    Q_ENUM(ExG_Accelerometer)
    enum ExG_Gyro {
        ExG_Gyro_pm125 = 0,
        ExG_Gyro_pm250 = 1,
        ExG_Gyro_pm500 = 2,
        ExG_Gyro_pm1000 = 3,
        ExG_Gyro_pm2000 = 4
    };
    Q_ENUM(ExG_Gyro)

    // Rate of the belt, sent in every belt settings packet.
    static inline TW2_Frequency DefaultTW2Frequency = TW2_Frequency_250Hz;
    static inline EmgVira_Frequency DefaultEmgViraFrequency = EmgVira_Frequency_1000Hz;
    static inline EcgVira_Frequency DefaultEcgViraFrequency = EcgVira_Frequency_1000Hz;
    static inline ExG_Accelerometer EmgVira_AccelerometerRange = ExG_Accelerometer_pm2;
    static inline ExG_Accelerometer EcgVira_AccelerometerRange = ExG_Accelerometer_pm2;
    static inline ExG_Gyro EmgVira_GyroRange = ExG_Gyro_pm1000;
    // Envelope averaging window of the EMG sensor in ms; whoever writes it
    // keeps it within the two bounds.
    static inline uchar EmgVira_AveragingWindowEMG = 100;
    static constexpr uchar EmgVira_AveragingWindowEMG_min = 10;
    static constexpr uchar EmgVira_AveragingWindowEMG_max = 100;
};
