#pragma once

#include "AbstractDevice.h"

#include <QByteArray>
#include <QList>

#include <utility>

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
    static inline ushort EcgVira_LeadOffLevel_mV = 150;
    static constexpr double EcgResolution = 0.36561220782183507;
    static constexpr double EMGResolution = 0.11911881609679141;
    static constexpr double AccResolution = 0.061036087586785685;
    static constexpr double GyroResolution = 4.375;
    // Belt counts to microvolts.
    static constexpr double BeltResolution = 0.0242076659560245;

    // Sample decoders. Each gives one list per channel or stream, all of one
    // length. A packet cut short, or longer than its layout can be, gives
    // lists without samples rather than samples made of missing bytes.
    // `counter`, when given, receives the packet counter of the sensor
    // packets.
    //
    // Belt packets of `channels` transmitted channels (a one-channel belt
    // transmits a pair), scaled by the per-channel gains and offsets (1 and 0
    // where the lists are short) and re-referenced to channel `refA1`, which
    // is removed with `refA2`.
    static QList<QList<float>> ParseData(const QByteArray &packet, int channels, int refA1, int refA2,
                                         const QList<double> &gains, const QList<double> &offsets,
                                         ushort *counter = nullptr);
    static QList<QList<float>> ParseData16to1(const QByteArray &packet, ushort *counter = nullptr);
    // 32 samples of the EMG or ECG sensor.
    static QList<QList<float>> ParseSingleChannelData(const QByteArray &packet, double resolution,
                                                      ushort *counter = nullptr);
    static QList<QList<float>> ParseEMGData(const QByteArray &packet, ushort *counter = nullptr);
    static QList<QList<float>> ParseECGData(const QByteArray &packet, ushort *counter = nullptr);
    // 8 samples of the EMG envelope, never below 0.
    static QList<QList<float>> ParseEEMGData(const QByteArray &packet, ushort *counter = nullptr);
    // The envelope and the motion streams: 4, or 7 with the gyroscope.
    static QList<QList<float>> ParseEEMG_XYZData(const QByteArray &packet, ushort *counter,
                                                 bool withGyro, double accScale, double gyroScale);
    // The same, the envelope apart from the motion streams.
    static std::pair<QList<QList<float>>, QList<QList<float>>>
    ParseEEMG_XYZData_Separate(const QByteArray &packet, ushort *counter, bool withGyro,
                               double accScale, double gyroScale);
    // The motion streams alone, stream k in flag bit `bitOffset` + k.
    static QList<QList<float>> ParseXYZData(const QByteArray &packet, ushort *counter, bool withGyro,
                                            int bitOffset, double accScale, double gyroScale);
    // Three bytes big-endian, sign-extended; 0 where they do not fit.
    static int read3BytesToInt(const QByteArray &packet, int offset);
};
