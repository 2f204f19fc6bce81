#pragma once

#include "ConnectionHelper.h"
#include "DeviceInfo.h"
#include "KavrolinthCommon.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceDiscoveryAgent;
class DravisoneSettings;
class ECGProcessor;
class PulseRangeCalculator;
class QTimer;
class RecordLabelsModel;
class VorbexCore;

// The application's one model: it owns the settings, the acquisition hub with
// its Bluetooth discovery agent, the live ECG processor, the pulse-range
// calculator and the annotation presets, and keeps the hub, the belt
// driver's defaults, the admission list and the process-wide switches equal
// to the settings. On top it gives the live heart rate every two seconds,
// appends the pulse range of each period to the running record's "-bp.csv"
// file, starts the favourite device after a five-second countdown when a
// search finds it, and completes every finished recording with its analysis.
//
// The pages reach everything through this object; it must outlive them all
// (the main window deletes it after its own children). GUI thread only.
class DravisoneModel : public QObject
{
    Q_OBJECT
public:
    // The unit RR values are shown and exported in, for the whole process:
    // the same variable as KavrolinthCommon's, kept equal to the DimensionRR
    // setting.
    static inline KavrolinthCommon::DimensionRR &CurrentDimensionRR = KavrolinthCommon::CurrentDimensionRR;

    // Periods of the live heart rate and of one countdown step, read when the
    // timers start; a test shortens or lengthens them before making a model.
    static inline int HeartRateIntervalMs = 2000;
    static inline int FavoriteCountdownIntervalMs = 1000;
    static constexpr int FavoriteCountdownSteps = 5;

    // Makes the hub's Bluetooth scan; the platform's Qt Bluetooth agent when
    // empty. Tests install a scripted one.
    static inline std::function<DeviceDiscoveryAgent *()> discoveryAgentFactory;

    // `dataFolder` holds "Records/", "Montages/" and the settings files
    // (start-up sets BaseDravisoneSettings::SettingsFilePath); a missing
    // trailing "/" is added. Starts a device search when the settings ask
    // for one.
    explicit DravisoneModel(QString dataFolder, QObject *parent = nullptr);
    // Deletes the hub first (it stops the running device and the search),
    // then everything else the model made; instance() is null afterwards.
    ~DravisoneModel() override;
    Q_DISABLE_COPY_MOVE(DravisoneModel)

    // The model under construction is not yet the instance; null when none
    // exists.
    static DravisoneModel *instance();

    DravisoneSettings *settings() const { return m_settings; }
    VorbexCore *core() const { return m_core; }
    PulseRangeCalculator *pulseRangeCalculator() const { return m_pulseRangeCalculator; }
    ECGProcessor *ecgProcessor() const { return m_ecgProcessor; }
    RecordLabelsModel *recordLabels() const { return m_recordLabels; }
    QString recordsFolder() const { return m_recordsFolder; }
    QString montagesFolder() const { return m_montagesFolder; }
    // The FavoriteDevice setting.
    QString favoriteDevice() const;

    // Hands the LPF, HPF and BSF settings to the hub (its second band-stop
    // off). Only construction and the filter panel's Apply do this, so that a
    // setting edited elsewhere does not rebuild the running filters.
    void applyFilterSettings();

    // Where the recording bar puts new records; starts as recordsFolder().
    QString currentRecordFolder;

public slots:
    // Stores the favourite (nothing for the current one), cancels a running
    // countdown and arms the auto start again; a new favourite already found
    // by the last search and not running starts its countdown at once.
    void setFavoriteDevice(QString deviceName);
    // Cancels a running countdown; the auto start stays disarmed until the
    // favourite changes.
    void manualCancelFavoriteDeviceAutoStart();
    // Kept for the next finished recording's analysis.
    void setLastPatientName(QString patientName);
    void setLastPatientComment(QString patientComment);

signals:
    void favoriteDeviceChanged(QString deviceName);
    // 4, 3, 2, 1, 0 one step apart, then the favourite is started; -1 when a
    // countdown is cancelled and at every device start.
    void favoriteDeviceTimeout(int seconds);
    // Beats per minute of the first channel's buffer; -1 when the analysis
    // found no rhythm in it.
    void newHeartRate(float heartRateBPM);
    // A finished recording's analysis, with its R peaks, is saved beside
    // it, unless recordFileFailed said otherwise. The peaks are found on a worker thread, so this comes from the
    // event loop after the hub's recordStopped, seconds later for a long
    // record.
    void newRecordFinished();
    // A file the model writes for the running or a finished record could
    // not be written (before newRecordFinished for a finished one).
    void recordFileFailed(QString path, QString reason);

protected slots:
    // Starts the countdown for `info` when it is the favourite and the auto
    // start is armed.
    void favoriteDeviceTriggerAutoStart(DeviceInfo info);

protected:
    void syncVirtualDevicesEnabled();
    void applyAllowNonECGDevices();
    void applySensorSettings();
    void applyBeltFrequencies();
    // One heart-rate tick.
    void updateHeartRate();
    // One countdown step.
    void favoriteCountdownTick();
    void appendPulseRange(int min, int max);
    // The subject, the comment and the ECG template of the record that just
    // started go to its settings file at once.
    void onRecordStarted(const QString &edfPath);
    void onRecordStopped(QStringList paths, float durationSeconds);
    // Stops a countdown that exists and says -1; `always` says it also when
    // no countdown was ever made.
    void cancelCountdown(bool always);
    void restartPulseRangeCalculator();

    // The devices of the current search, in the order found.
    QList<DeviceInfo> foundDevices;
    QString lastPatientName;
    QString lastPatientComment;
    // A find of the favourite starts a countdown only while armed.
    bool armed = true;
    int countdown = -1;
    DeviceInfo deviceToStart;
    QTimer *heartRateTimer = nullptr;
    QTimer *countdownTimer = nullptr; // made by the first countdown

private:
    QString m_recordsFolder;
    QString m_montagesFolder;
    DravisoneSettings *m_settings = nullptr;
    VorbexCore *m_core = nullptr;
    DeviceDiscoveryAgent *m_discoveryAgent = nullptr;
    PulseRangeCalculator *m_pulseRangeCalculator = nullptr;
    ECGProcessor *m_ecgProcessor = nullptr;
    RecordLabelsModel *m_recordLabels = nullptr;
    // The belt settings' queued connections, cut before the settings go.
    ConnectionHelper m_beltConnections{QStringLiteral("DravisoneModel")};
};
