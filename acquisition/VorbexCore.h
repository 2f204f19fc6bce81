#pragma once

#include "ChannelFilterChain.h"
#include "ConnectionHelper.h"
#include "DeviceInfo.h"
#include "MontageChannel.h"
#include "PatientInfo.h"
#include "RhythmNormSample.h"
#include "StandardRhythmSample.h"
#include "TimestampedData.h"
#include "VorbexDataResult.h"
#include "VorbexLogItem.h"

#include <QBluetoothDeviceInfo>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AbstractDevice;
class CustomBCIAlgorithm;
class DeviceDiscoveryAgent;
class EDFWriter;
class GeneratorVirtualDevice;
class MontageList;
class QMutex;
class QTimer;
class SpectrumAnalyzer;
class TextDataFile;
class VirtualDevicesSettings;
class VorbexAnalysis;
class VorbexDeviceSearch;
class VorbexPipeline;
class VorbexRecorder;
class ZVDWriter;
struct MetaIndex;
struct VorbexPacket;

// The one acquisition hub: finds devices (the enabled virtual devices at once,
// Bluetooth LE devices through the discovery agent), runs one device at a
// time, derives montage channels from the device's channels (device channel
// g1 minus reference g2, times scale, plus offset), filters each through its
// own chain, keeps bounded histories and announces every packet.
//
// The hub runs the device itself and hands everything else to units of its
// own: VorbexDeviceSearch (search, admission, reconnection), VorbexPipeline
// (montage, filter chains, packets), VorbexRecorder (records and their log)
// and VorbexAnalysis (spectra, meta indexes, custom algorithms).
//
// Samples are in microvolts, rates and cut-offs in Hz. Everything runs on the
// GUI thread. The data mutex guards the packet pipeline and the history
// getters only; everything past the histories (analysers, writers, the
// console) and every signal of a packet run after it is released, so a
// receiver connected directly may call the getters.
//
// The filter cut-offs and orders are hub-wide: every rebuild copies them into
// every montage channel, so a per-channel cut-off set through setFilter()
// lasts until the next rebuild only.
class VorbexCore : public QObject
{
    Q_OBJECT
public:
    // A filter number naming none of these reads and writes nothing; the fixed
    // underlying type keeps it a valid value on its way there.
    enum Filters : int { HPF = 0, LPF = 1, BSF = 2 };
    Q_ENUM(Filters)
    enum MetaIndexes { Meditation = 0, Concentration = 1 };
    Q_ENUM(MetaIndexes)

    // Advertised-name prefixes a search admits, compared ignoring case; the
    // first hub of the process fills it.
    static QStringList ALLOWED_DEVICES;
    // The live high- and low-pass stages are second-order sections rather
    // than Butterworth stages.
    static bool Use_FIR;

    explicit VorbexCore(QObject *parent = nullptr);
    // Stops the running device and the search (deviceStopped(),
    // deviceSearchFinished()) and stops the agent. Device objects go with the
    // hub as its children; the agent is not the hub's.
    ~VorbexCore() override;
    Q_DISABLE_COPY_MOVE(VorbexCore)

    // The Bluetooth LE scan; not owned. Null: a search lists the virtual
    // devices only. The application sets it right after making the hub.
    QPointer<DeviceDiscoveryAgent> discoveryAgent;

    // --- Device search ---------------------------------------------------
    // Stops the running device (and with it a pending reconnect and its
    // record), lists the enabled virtual devices (the generator, and the EDF
    // player when its file can be played; deviceFound() for each, before
    // returning) and starts a Bluetooth scan when the adapter is on; without
    // one the search ends at once. Device objects of the previous search are
    // deleted, except the generator, which the hub keeps. Always true.
    bool startDeviceSearch();
    // Ends a pending reconnect; searching = false, stops the agent,
    // deviceSearchFinished().
    void stopDeviceSearch();
    // Not owned. Hands the settings to the generator now and on every change.
    void setVirtualDeviceSettings(VirtualDevicesSettings *settings);

    // --- Device start and stop -------------------------------------------
    // Starts the device `info` describes (from deviceFound() or
    // getFoundDevices()) after stopping the running one. An empty montage
    // means the device's default montage; channelCount -1 means the
    // description's preferred count. True when the device object was found
    // and opened (a Bluetooth device: asked to connect and start). A start of
    // the device being started or running is refused and changes nothing;
    // any other refusal leaves no device running and the name free for a
    // new start.
    bool startDevice(DeviceInfo info, QList<MontageChannel> montage = {}, int channelCount = -1);
    // Not supported: false.
    bool startDeviceBySerialNumber(QString serial, QList<MontageChannel> montage = {});
    // Stops, closes and forgets the running device (deviceStopped()) and
    // stops its record; the channel count, histories and chains stay until
    // the next rebuild. A pending reconnect ends too, and its paused record
    // is stopped. Nothing else without a running device.
    void stopDevice();
    // Start a nameless description with one mode {channels: rate} and a
    // montage of one default channel per channel ("Z0", "Z1", ... or the
    // names). False for 0 channels, no names or a negative rate; otherwise
    // true whatever the start gives.
    bool createDevice(int channels, float rate);
    bool createDevice(QList<QString> names, float rate);

    // --- Montage and filter chains ---------------------------------------
    // Copies the hub-wide cut-offs and orders into every montage channel,
    // rebuilds every chain from rest, empties the histories and sizes them
    // for the montage and the device, then emits dataRecreated(). The
    // argument has no effect.
    void recreateDataAndFilters(bool rebuild = true);
    // One montage ("Automontage", translated) with one channel per channel
    // name of `info` on its device channel; its frequency is that of the
    // smallest channel mode (-1 without modes). The caller owns the result.
    static QList<MontageList *> defaultMontages(DeviceInfo info, float hpf, float lpf, float bsf);

    // --- Packet pipeline ---------------------------------------------------
    // One packet of the running device, one list per device channel: keeps
    // histories, derives and filters the montage channels, runs the custom
    // algorithms and, once spectra are on, the analysers (newSignalQuality()
    // per channel; newVorbexDataResult() and a band-power row when a spectrum
    // was completed), then emits newDataByChannel() and
    // newRawDataByChannel(). A packet with more
    // channels than the device has, without channels or samples, or with
    // channels of unequal length is dropped (empty result, no signal). A
    // device channel the packet lacks reads as zeros in the montage.
    VorbexDataResult addDataChannelWise(QList<QList<float>> channelWise);
    // A flat packet: all samples of channel 0, then of channel 1, ...; cut
    // into the device's channel count of equal pieces (surplus values at the
    // end ignored).
    VorbexDataResult addData(QList<float> channelBlocked);
    // Appends `add`, then drops values from the front until at most n remain
    // (n <= 0 empties the list).
    static void appendAndCropDataVector(QList<float> &list, const QList<float> &add, int n);
    // Montage indexes of the comma-separated names (case ignored, parts not
    // trimmed), in their order; names of no channel are skipped.
    QList<int> channelIndexesFromNameString(QString names);

    // --- Recording -----------------------------------------------------------
    // Opens a record with base path `path` (".edf" cut, the data folder and
    // the current time when empty): the filtered EDF+ always, with `full` the
    // unfiltered BDF+ and the band-power table when switched on, the text file
    // when switched on. Returns the EDF path; empty when no device runs, and
    // empty with recordWriterFailed() saying why when the EDF+ cannot be
    // written (the file cannot be created, too many channels, a rate no data
    // record holds a whole number of samples of). A side file that cannot be
    // created is left out and reported the same way.
    QString startRecord(QString path, bool full);
    // startRecord(path, full); the two flags are not used.
    QString startRecordWithMedia(QString path, bool withVideo, bool withAudio, bool full);
    bool pauseRecord();
    // An empty label reads "PAUSED".
    bool continueRecord(QString label);
    // The closed record's files that exist, in this order: the filtered
    // ".edf", the unfiltered ".raw.bdf", the ".log", the band-power ".zvd",
    // the added files in the order they were added, and last the text data
    // ".tdf" (the one place its path is reported: the record's files are
    // moved, copied and archived as a group). A file whose writer failed on
    // the way is listed, and recordStopped() gives the seconds the ".edf"
    // holds.
    QStringList stopRecord();
    // Writes base path + "." + suffix. Refused for a suffix that names a
    // folder or one of the record's own files; false, reported like a failed
    // writer, when the file cannot be written whole.
    bool addFileToRecord(QString suffix, QByteArray data);
    // One line of the record's log; kept for the next record (and false) while
    // none is open. A log that cannot be written is reported like a failed
    // writer, once per record.
    bool addLogItem(QVariant value, QString key, QDateTime time);
    // Position and duration in ms of record time, -1 for the current position
    // and no duration. Always -1.
    int addAnnotation(QString text, int position, int duration);

    // --- Spectra, rhythms and meta indexes -------------------------------------
    // One analyser per montage channel, named after it, with the rhythms
    // "alpha" 8-14, "beta" 14-35, "theta" 4-8, "delta" 0.5-4 and "gamma"
    // 35-50 Hz, at the running device's rate; replaces earlier analysers. The
    // pipeline feeds them while there is one per montage channel: a montage or
    // device changed since needs a new start. Window and step in seconds,
    // taper in per cent of the window. Always true.
    bool startSpectrumCalculation(float windowSeconds, float stepSeconds, float hanningPercent);
    // The last amplitude spectrum of every analyser (empty lists before one).
    QList<QList<float>> getLastSpectrum();
    // Bin width in Hz and the configuration; 0 before the first start.
    float getSpectrumFrequencyStep();
    float getSpectrumWindowSeconds();
    float getSpectrumWindowStepSeconds();
    float getSpectrumHanningPercent();
    // 0-100 per channel, from the total amplitude of its last spectrum.
    QList<int> getSignalQuality();
    // Rhythm shares of the channels of the last spectrum.
    QList<StandardRhythmSample> getLastStandardRhythms();
    // In grab mode, the spectra of the last storage time.
    QList<TimestampedData> getSpectrumData();
    // Quality 0-100 from the square root E of a spectrum's total amplitude:
    // E / 0.1 below 10, 100 up to 28, falling to 0 at 30 and above (a
    // saturated or detached electrode). 0 for a power that is not a number.
    static int signalQualityFromPower(float power);

    // Feeds meta index `index` (a MetaIndexes key) from the montage channels
    // `channels` whose quality is above 80, and re-initialises its normaliser
    // with the levels, bounds, history lengths and averaging given. False,
    // and nothing changed, for an index that is no meta index.
    bool startMetaIndexMetering(int index, QList<int> channels, float initialLow, float initialTop, float lowMin,
                                float lowMax, float topMin, float topMax, int history, int lowHistory,
                                int topHistory, int averaging, bool limitTo100);
    // The same with comma-separated montage channel names.
    bool startMetaIndexMetering(int index, QString channelNames, float initialLow, float initialTop, float lowMin,
                                float lowMax, float topMin, float topMax, int history, int lowHistory,
                                int topHistory, int averaging, bool limitTo100);
    // The last sample of the index's normaliser; a default sample for an index
    // that is no meta index.
    RhythmNormSample getLastMetaIndexResult(int index);

    // Not owned; the algorithm learns the montage channel names now and on
    // every rebuild. Null is ignored; a second registration runs it twice.
    void addCustomBCIAlgorithm(CustomBCIAlgorithm *algorithm);
    // The first algorithm of exactly that name; its last result stays. False
    // when none is registered.
    bool removeCustomBCIAlgorithm(QString name);
    // Forgets every algorithm and every result.
    void clearCustomBCIAlgorithms();

    // What grab mode collected since the previous call of the same getter,
    // which empties it: filtered and unfiltered samples (one list per montage
    // channel, also when empty), the rhythm samples of each spectrum, a meta
    // index's samples (empty for an index that is no meta index) and the
    // timed spectra.
    QList<QList<float>> grabFilteredData();
    QList<QList<float>> grabOriginalData();
    QList<QList<StandardRhythmSample>> grabLastStandardRhythms();
    QList<RhythmNormSample> grabMetaIndexData(int index);
    QList<TimestampedData> grabSpectrumData();

    // --- Getters -------------------------------------------------------------
    AbstractDevice *currentDevice();
    DeviceInfo currentDeviceInfo();
    DeviceInfo getCurrentDevice();
    float currentRecordDuration();
    // 0 without a running device.
    float getCurrentDeviceFrequency();
    QList<DeviceInfo> getFoundDevices();
    int getDeviceCount();
    // In ascending name order.
    QList<AbstractDevice *> getDeviceList();
    QList<MontageChannel> getCurrentMontage();
    QList<QString> getCurrentMontageChannelNames();
    // First channel named `name` ignoring case; -1 when none.
    int getMontageChannelIndex(QString name);
    // A default channel for an index outside the montage.
    MontageChannel montageChannel(int i);
    // 1.0 for an index outside the montage (the offset too).
    double getChannelScale(int i);
    double getChannelVisualScale(int i);
    double getChannelOffset(int i);
    // 0 for an index outside the montage or another selector.
    float getFilter(Filters type, int i);
    float getLPF();
    float getHPF();
    float getBSF();
    float getBSF2();
    int getLPFOrder();
    int getHPFOrder();
    void getFilters(float &lpf, float &hpf, float &bsf, float &bsf2);
    // Copies of the histories, taken under the data mutex.
    QList<QList<float>> getFilteredData();
    QList<QList<float>> getRawData();
    QList<QList<float>> getRawDeviceData();
    int getStorageTimeSeconds();
    // {1.0} while there is no spectrum analyser.
    QList<float> getCurrentSpectrumFrequencies();
    // 0 for an index that is no meta index.
    float getCurrentMetaIndexLevel(int index);
    QList<CustomBCIAlgorithm *> getCustomAlgoritms();
    bool isDeviceStarted();
    bool isSearchingDevices();
    bool isBluetoothOn();
    bool isRecording();
    bool isRecordPaused();
    bool isDataGrabModeEnabled();
    QString lastRecordFileName();

    // --- Setters -------------------------------------------------------------
    // Frequencies are clamped to at least 0 (0 = off); Butterworth orders to
    // 1..8, section counts to 1..2. `rebuild` asks for
    // recreateDataAndFilters().
    void setFilters(float lpf, float hpf, float bsf, float bsf2);
    void setLPF(float value, bool rebuild);
    void setHPF(float value, bool rebuild);
    void setBSF(float value, bool rebuild);
    void setBSF2(float value, bool rebuild);
    void setLPFOrder(int value, bool rebuild);
    void setHPFOrder(int value, bool rebuild);
    void setLPFOrderFIR(int value, bool rebuild);
    void setHPFOrderFIR(int value, bool rebuild);
    // Per montage channel; nothing for an index outside the montage.
    void setFilter(Filters type, int i, float value, bool rebuild);
    void setChannelScale(int i, double scale, bool rebuild);
    void setChannelOffset(int i, double offset, bool rebuild);
    // Emits channelVisualScaleChanged() after the optional rebuild.
    void setChannelVisualScale(int i, double scale, bool rebuild);
    // Renames the montage channels, rebuilds and emits montageChanged() when
    // there is one name per channel; false and nothing changed otherwise.
    bool setMontageChannelNames(QList<QString> names);
    // Meditation band in Hz: low at least 0.5, high at least low.
    void setMeditationRange(float low, float high);
    // Concentration band in Hz, clamped alike.
    void setConcentrationRange(float low, float high);
    // History length; takes effect with the next packet.
    void setStorageTimeSeconds(int seconds);
    void setDataFolder(QString folder);
    void enableDataGrabMode(bool enable);
    void enableRecordRawEDF(bool enable);
    void enableRecordTDF(bool enable);
    void enableRecordZVD(bool enable);

signals:
    void deviceFound(DeviceInfo info);
    void deviceLost(DeviceInfo info);
    void deviceSearchStarted();
    void deviceSearchFinished();
    void deviceStarting();
    void deviceStarted();
    void deviceStartedInfo(DeviceInfo info);
    void deviceStopped();
    // The running device could not start streaming (a belt without its
    // signing keys, say): it has been stopped (deviceStopped()) and
    // `reason` says why, for the user.
    void deviceStartFailed(QString name, QString reason);
    void deviceBatteryLevelUpdated(int value);
    // A lost Bluetooth device is searched for again: attempt 1, 2, ... of the
    // reconnect to the device advertised as `name`. Attempts after a scan
    // that did not find it wait 1 s, 2 s, 4 s, then 5 s each.
    void deviceReconnecting(QString name, int attempt);
    void montageChanged();
    void recordStarted(QString path);
    void recordPaused();
    void recordContinued();
    void recordStopped(QStringList paths, float durationSeconds);
    void isRecordingChanged(bool isRecording);
    void recordDurationChanged(float seconds);
    void fillPatientInfoBeforeRecord(PatientInfo &info);
    // A record file could not be written; the record goes on without it.
    // `reason` is the system's ("No space left on device") where it gave one.
    void recordWriterFailed(QString path, QString reason);
    void newData(QList<float> sampleWiseData, int channels);
    void newChannelWiseData(QList<float> channelWiseData, int channels);
    // Filtered samples of one packet, one list per montage channel.
    void newDataByChannel(QList<QList<float>> data);
    // The same samples before filtering.
    void newRawDataByChannel(QList<QList<float>> data);
    void newAnnotation(QString ann, int t);
    void newSignalQuality(QList<int> quality);
    void newVorbexDataResult(VorbexDataResult result);
    void dataRecreated();
    void newImpedances(QList<double> impedances);
    void stateRecordStarted(int index);
    void stateRecordStopped(int index);
    void stateRecognized(int index);
    void channelVisualScaleChanged(int channel, double scale);
    void fillZVDHeaders(QStringList &list);
    void fillZVDValues(ZVDWriter *writer, int row);

protected slots:
    // A finished scan ends the search; a scan for an awaited device starts
    // the next one.
    void onDeviceSearchFinished();
    // A cancelled or failed scan ends the search.
    void onDeviceSearchCanceled();
    // False for an empty name and one starting with "Bluetooth"; else true
    // when the name starts with an allowed prefix, ignoring case.
    bool isAllowedDevice(QString deviceName);
    // Makes the driver object of an admitted device and registers it.
    void parseFoundDevice(QBluetoothDeviceInfo info);
    // Registers a Bluetooth device object under its name and emits
    // deviceFound() with its description (one mode at the default rate for
    // its channel count). The device a reconnect waits for (its name, and
    // its address or UUID where the platform gave one) is started, queued.
    void addDevice(AbstractDevice *device);
    // The next reconnect attempt once its wait is over (the reconnect timer
    // calls it; tests call it after stepping NClock).
    void onReconnectTimer();

protected:
    // The two Bluetooth driver families.
    enum class BleDriver { Headband, Belt };

    // Makes the driver object for an admitted device, with the hub as its
    // parent; null when none can be made. `variant` is the belt's start
    // variant ("ECGx1" or empty).
    virtual AbstractDevice *makeBleDevice(const QBluetoothDeviceInfo &info, BleDriver driver,
                                          const QString &variant);

    void setIsRecording(bool value);
    // Waits for the device advertised as `name` (the running device's
    // identity, montage and channel count are kept for its return) and runs
    // the first search attempt, queued. Nothing while a reconnect to it is
    // pending.
    void reconnectToDevice(QString name);

    // The montage step of a start: the given montage, else the device's
    // default montage from `names` (or the running device's channel names),
    // else one default channel per name the start chose; sizes the raw
    // history and rebuilds. `startInfo` and `startNames` are what the start
    // decided.
    void applyMontage(QList<MontageChannel> newMontage, QList<QString> names, const DeviceInfo &startInfo,
                      const QList<QString> &startNames);

    // The running device's packets; those of a device started before the
    // running one are dropped. A packet of many seconds (a virtual device
    // catching up after the window's thread was held up) goes through in
    // pieces with the event loop running between them, the packets after it
    // waiting their turn.
    void onDeviceDataReady(quint64 startNumber, const QList<QList<float>> &channelWise);
    void takeNextPiece(quint64 startNumber);
    // Every piece still waiting, at once (before a pause or the stop).
    void takePendingPieces();
    // Announces what a packet produced, the data mutex released.
    void emitPacketSignals(const VorbexPacket &packet);
    // Forgets the running device after stop() and close() (deviceStopped()).
    void releaseRunningDevice();
    // Takes the rate the started device's driver streams at when it differs
    // from the one the start chose, and rebuilds the chains for it.
    void takeStreamedRate(DeviceInfo &info);
    // The running device `name` gave up its start: stopped, and reported.
    void onRunningDeviceStartFailed(const QString &name, const QString &reason);

    // The units behind the hub, each owning its state: device search and
    // reconnection; montage, chains and the packet pipeline; records and
    // their log; the analysis of the montage channels.
    friend class VorbexDeviceSearch;
    friend class VorbexPipeline;
    friend class VorbexRecorder;
    friend class VorbexAnalysis;
    std::unique_ptr<VorbexDeviceSearch> deviceSearch;
    std::unique_ptr<VorbexPipeline> packetPipeline;
    std::unique_ptr<VorbexRecorder> recorder;
    std::unique_ptr<VorbexAnalysis> analysis;

    // The model word of the virtual devices' descriptions.
    static inline const QString kVirtualModel = QStringLiteral("Virtual");
    // A console line with the current time.
    static void consoleLine(const QString &text);

    // The running device; protected rather than private so that a test
    // subclass can look at it.
    QString debugTag = QStringLiteral("C1");
    AbstractDevice *runningDevice = nullptr; // a child of the hub
    DeviceInfo runningDeviceInfo;
    QString connectingDeviceName;           // being started or running
    bool deviceStartedFlag = false;         // the running device delivered a packet
    ConnectionHelper deviceConnections;
    // Counts accepted starts, so that packets a replaced device left queued
    // are told from the running device's.
    quint64 startCount = 0;
    // Pieces of the running device's packets still to go through, in order.
    QList<QList<QList<float>>> pendingPieces;
    bool pieceScheduled = false;
};
