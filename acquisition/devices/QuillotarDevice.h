#pragma once

#include "AbstractBleDevice.h"
#include "DeviceCapability.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

class QTimer;

// The Bluetooth LE driver of the belt family: the EEG belt and head cap, the
// EMG sensor and the ECG sensor.
//
// Rates and sensor ranges are class-wide rather than per device: the
// application model writes them from its settings, and a belt reads them
// whenever it starts or is sent its settings. The enumerators' names are
// translatable texts in the context named after their enumeration.
//
// The advertised name and the variant the hub passes fix the kind, the
// channels and the rate. After connection the driver finds its data and
// control services; start() sends a signed settings packet (the belt then
// sends its calibration record, which scales its samples), stop() a signed
// stop packet. Signing needs the family's device keys, which come from the
// environment (see SigningKeys); without them nothing signed is sent and the
// device does not start. A started device that falls silent is stopped by the
// base's watchdog.
class QuillotarDevice : public AbstractBleDevice
{
    Q_OBJECT
public:
    enum QuillotarType { TypeBelt = 0, TypeEmg = 1, TypeEcg = 2 };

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

    static const QStringList TW_ChanNames16;
    static const QStringList TW_ChanNames1;
    static const QStringList TW_ChanNames21;
    static const QStringList TW_ChanNames21Opt;
    static const QStringList TW_ChanNames21Mini;
    static const QStringList TW_ChanNames21MiniOpt;
    // Belts with one of these advertised names are the one-channel ECG device.
    static const QStringList SerialList;
    static const QStringList EcgViraVariants;
    static const QStringList EmgViraVariants;     // serial number up to 1085
    static const QStringList EmgViraGyroVariants; // serial number above 1085

    QuillotarDevice(const QBluetoothDeviceInfo &info, QObject *parent = nullptr,
                    const QString &variant = QString());
    // The same over a given transport, which the device adopts.
    QuillotarDevice(const QBluetoothDeviceInfo &info, BleTransport *transport,
                    QObject *parent = nullptr, const QString &variant = QString());
    ~QuillotarDevice() override;

    static QStringList ValidNames();
    static bool isQuillotarName(const QString &name);
    static QStringList DeviceVariants(const QString &name);
    static DeviceCapability capabilityByDeviceName(const QString &name, const QString &variant,
                                                   bool factory);
    static QString subName(const QString &name);

    bool start(int samplingRate) override;
    bool hasImpedance() const override;
    bool hasAccelerometer() const override;
    bool hasGyros() const override;
    void measureImpedance(bool on) override;
    QString deviceType() const override;
    QString deviceVersion() const override;
    QStringList variants() const override;
    QString firmwareVersion() const override;
    void customCommand(QString command) override;
    bool readStandardModelService() const override;

    QuillotarType deviceKind() const { return kind; }
    double accelerometerScale() const { return accScale; }
    double gyroscopeScale() const { return gyroScale; }
    QList<double> channelGains() const { return gains; }
    QList<double> channelOffsets() const { return offsets; }

    // The family's GATT layout.
    static QBluetoothUuid dataServiceUuid();
    static QBluetoothUuid controlServiceUuid();
    static QBluetoothUuid sampleCharacteristicUuid();
    static QBluetoothUuid ecgSampleCharacteristicUuid();
    static QBluetoothUuid impedanceCharacteristicUuid();
    static QBluetoothUuid emgAuxCharacteristicUuid();
    static QBluetoothUuid ecgMotionCharacteristicUuid();
    static QBluetoothUuid commandCharacteristicUuid();
    static QBluetoothUuid calibrationCharacteristicUuid();
    static QBluetoothUuid firmwareRevisionUuid(); // 0x2A26

    // The two 128-bit device keys and the initialisation vector of the
    // signatures, each 16 bytes. Not part of the program: by default they are
    // read once from the environment variables KAVROLINTH_BELT_KEY,
    // KAVROLINTH_SENSOR_KEY and KAVROLINTH_SIGNING_IV (hexadecimal digits) and
    // are empty when not set.
    struct SigningKeys
    {
        QByteArray beltKey;
        QByteArray sensorKey;
        QByteArray iv;
    };
    using KeyProvider = std::function<SigningKeys()>;
    // Replaces where the keys come from (an empty function restores the
    // environment); asked at every signature.
    static void setKeyProvider(KeyProvider provider);
    static SigningKeys keysFromEnvironment();

    // Command packets, unsigned. Settings of the belt below 19 channels (the
    // 16-bit channel mask 03 00 for a one-channel belt) and of the 21-channel
    // cap; `impedance` asks for the impedance mode.
    static QByteArray beltSettingsPacket(bool impedance, bool oneChannel);
    static QByteArray capSettingsPacket(bool impedance);
    static QByteArray ecgSettingsPacket(const QString &variant);
    static QByteArray ecgLeadOffPacket();
    // The 9-byte packet, or the 10-byte one of the gyroscope generation.
    static QByteArray emgSettingsPacket(const QString &variant, bool gyroGeneration);
    static QByteArray stopPacket();
    static QByteArray ledBytes(uchar a, uchar b, uchar c);
    // Rate codes of the settings packets from the class-wide rates.
    static int beltRateCode();
    static QByteArray settingsPacketHead(bool impedance);
    static int ecgRateCode();
    static int emgRateFlag();

    // AES-128-CBC under the kind's key of the SHA-256 digest of `payload`: 32
    // bytes, or empty when the keys are missing or malformed.
    static QByteArray signData(const QByteArray &payload, QuillotarType kind);
    // The payload and its signature; empty when it cannot be signed.
    static QByteArray signedMessageBytes(const QByteArray &payload, QuillotarType kind);

    // The calibration record: per-channel gains and offsets for `channels`
    // transmitted channels (16 below 19 named channels, 21 otherwise). A gain
    // that cannot be computed (divisor 0, a result that is not finite or 0) stays
    // 1 and is listed in `rejected`. A record shorter than its channels need
    // (`neededBytes`) gives no gains and no offsets at all.
    struct Calibration
    {
        double reference = 1.0;
        QList<double> gains;
        QList<double> offsets;
        QList<int> rejected;
        int neededBytes = 0;
    };
    static Calibration parseCalibration(const QByteArray &value, int channelCount);
    // Impedances of one reading: empty unless the value holds exactly one
    // 32-bit value per transmitted channel. Below 19 named channels in kOhm
    // scale with -1 for a missing electrode, else the raw values.
    static QList<double> parseImpedance(const QByteArray &value, int transmittedChannels,
                                        int channelCount);

    // Packets thrown away since construction (cut short or too long).
    int rejectedPacketCount() const { return rejectedPackets; }

protected:
    void parseDiscoveredService(const QBluetoothUuid &uuid) override;
    void innerWatchConnection() override;
    void innerStop() override;

    bool allServicesValid() const;
    // Sends a packet as it is (LED packets) while the command characteristic
    // exists.
    void writeSettings(const QByteArray &packet);
    // Signs and sends; false, with a console line, when it cannot be signed.
    bool writeSigned(const QByteArray &payload);
    void parseControlCharacteristic(const BleHandle &characteristic, const QByteArray &value);
    QList<QList<float>> receiveData(const QByteArray &packet);

private:
    void construct(const QString &variant);
    void onServiceDetails(const BleHandle &service);
    void onDataServiceDiscovered();
    void onControlServiceDiscovered();
    void onInfoServiceDiscovered();
    void onInfoRead(const BleHandle &characteristic, const QByteArray &value);
    void onDataCharacteristicChanged(const BleHandle &characteristic, const QByteArray &value);
    void tryPendingStart();
    void pollImpedance();
    bool sendSettings(bool impedance);
    void deliver(const QList<QList<float>> &block, bool motion);

    BleHandle dataService;
    BleHandle controlService;
    BleHandle infoService;
    BleHandle commandCharacteristic;
    BleHandle modelCharacteristic;
    BleHandle revisionCharacteristic;
    BleHandle dataCharacteristic;
    BleHandle calibrationCharacteristic;
    BleHandle impedanceCharacteristic;
    BleHandle dataNotificationDescriptor;
    BleHandle emgAuxCharacteristic;
    BleHandle emgAuxNotificationDescriptor;
    BleHandle ecgMotionCharacteristic;
    BleHandle ecgMotionNotificationDescriptor;
    bool streaming = false;
    QList<double> gains = QList<double>(21, 1.0);
    QList<double> offsets = QList<double>(21, 0.0);
    double calibrationReference = 1.0;
    QTimer *impedanceTimer = nullptr;
    QuillotarType kind = TypeBelt;
    int refIndexA1 = 15;
    int refIndexA2 = 15;
    double gyroScale = 1.0;
    double accScale = 1.0;
    bool readModelService = true;
    bool gyroGeneration = false;
    QString modelNumber;
    QString firmwareRevision;
    int rejectedPackets = 0;
    QList<QByteArray> blinkPackets;
};
