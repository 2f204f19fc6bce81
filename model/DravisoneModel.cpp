/*
 * Builds the settings, the hub and the live analysis in one constructor, then reacts to their
 * signals. For the settings it passes on, construction connects the change signal and also applies
 * the current value by hand, since reload() has already run by then. Device and search events
 * arrive queued and drive three shared pieces of state: the found devices, the armed flag and the
 * countdown. A timer pulls the hub's filtered buffer through the ECG processor, whose RR intervals
 * feed the pulse range calculator. A record's start writes its subject file directly, and its stop
 * hands the paths to a background completion.
 */
#include "DravisoneModel.h"

#include "DravisoneSettings.h"
#include "ECGProcessor.h"
#include "ExperimentBase.h"
#include "FileUtilities.h"
#include "PulseRangeCalculator.h"
#include "QtDeviceDiscoveryAgent.h"
#include "QuillotarDevice.h"
#include "RecordCompletion.h"
#include "RecordLabelsModel.h"
#include "RegularFile.h"
#include "StyleHelper.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

// Set as the constructor's last step. With two models alive the newer one is returned, and
// deleting the older leaves it in place.
DravisoneModel *s_instance = nullptr;

// The wavelet annotator sees a rodent's ECG slowed down by this factor.
constexpr float kRodentTimeScale = 4.0f;

// The advertised-name prefixes of the devices that record no ECG.
const QStringList &nonEcgDevicePrefixes()
{
    // Compared case-sensitively with the admission list, so an entry spelled "TW2" would be
    // neither recognised as present nor removed.
    static const QStringList prefixes{QStringLiteral("tw2"), QStringLiteral("dravisone")};
    return prefixes;
}

} // namespace

// The order matters: settings are loaded first because every later step reads them, and the hub
// and the calculator exist before the handlers that use them can run.
DravisoneModel::DravisoneModel(QString dataFolder, QObject *parent) : QObject(parent)
{
    // Every folder below is the data folder's name with a suffix: without the
    // separator "Records/" would become a sibling named "<folder>Records".
    if (!dataFolder.isEmpty() && !dataFolder.endsWith(QLatin1Char('/')))
        dataFolder += QLatin1Char('/');
    // "data" gives "data/Records/". An empty data folder stays empty, so the folders become
    // relative to the working directory.
    m_recordsFolder = dataFolder + QStringLiteral("Records/");
    m_montagesFolder = dataFolder + QStringLiteral("Montages/");
    currentRecordFolder = m_recordsFolder;
    FileUtilities::createIfNotExists(m_recordsFolder);
    FileUtilities::createIfNotExists(m_montagesFolder);

    // A child of this object, so it is deleted by the QObject base after the destructor body has
    // deleted the hub that uses its virtual-device settings.
    m_settings = new DravisoneSettings(this);
    m_settings->reload();

    // Connected after reload(), so the loaded value brings no signal here; the call that follows
    // applies it.
    connect(m_settings, &BaseDravisoneSettings::changedDeviceDebug, this,
            &DravisoneModel::syncVirtualDevicesEnabled);
    syncVirtualDevicesEnabled();

    connect(m_settings, &DravisoneSettings::changedDimensionRR, this,
            [](KavrolinthCommon::DimensionRR unit) { CurrentDimensionRR = unit; });
    CurrentDimensionRR = m_settings->getDimensionRR();

    StyleHelper::InterlinkTheme(m_settings, QStringLiteral("ColorTheme"));

    m_core = new VorbexCore(this);
    m_discoveryAgent = discoveryAgentFactory ? discoveryAgentFactory() : new QtDeviceDiscoveryAgent();
    // A factory may return null, and the hub is then given a null agent. Otherwise the agent
    // becomes a child of the model, which keeps it alive until after the hub is gone.
    if (m_discoveryAgent)
        m_discoveryAgent->setParent(this);
    m_core->discoveryAgent = m_discoveryAgent;

    m_core->setDataFolder(m_recordsFolder);
    m_core->enableRecordZVD(false);
    m_core->setVirtualDeviceSettings(m_settings->virtualDevicesSettings());
    // Uses m_core without a test, so it has to stay below the hub's creation.
    applyFilterSettings();
    m_core->enableDataGrabMode(true);

    connect(m_settings, &DravisoneSettings::changedAllowNonECGDevices, this,
            &DravisoneModel::applyAllowNonECGDevices);
    applyAllowNonECGDevices();

    m_pulseRangeCalculator = new PulseRangeCalculator(this);
    // The flag is static, so it holds for every calculator in the process.
    connect(m_settings, &DravisoneSettings::changedCalcBloodPressure, this,
            [](bool on) { PulseRangeCalculator::bloodPressureMode = on; });
    PulseRangeCalculator::bloodPressureMode = m_settings->getCalcBloodPressure();

    // Queued, so listeners hear of a new favourite only after setFavoriteDevice() has returned,
    // with the auto start armed and any new countdown set up.
    connect(m_settings, &BaseDravisoneSettings::changedFavoriteDevice, this,
            &DravisoneModel::favoriteDeviceChanged, Qt::QueuedConnection);

    connect(m_core, &VorbexCore::deviceFound, this, [this](DeviceInfo info) {
        foundDevices.append(info);
        favoriteDeviceTriggerAutoStart(info);
    }, Qt::QueuedConnection);
    connect(m_core, &VorbexCore::deviceStarted, this, [this] {
        cancelCountdown(true);
        restartPulseRangeCalculator();
    }, Qt::QueuedConnection);
    // The found list is emptied but the auto start is not armed again: a favourite whose countdown
    // has already begun once is not started by later searches.
    connect(m_core, &VorbexCore::deviceSearchStarted, this, [this] {
        cancelCountdown(false);
        foundDevices.clear();
        restartPulseRangeCalculator();
    }, Qt::QueuedConnection);
    connect(m_settings, &DravisoneSettings::changedPulseRangeInterval, this,
            &DravisoneModel::restartPulseRangeCalculator);

    connect(m_settings, &BaseDravisoneSettings::changedRecordRawEDFAlongside, m_core,
            &VorbexCore::enableRecordRawEDF);
    m_core->enableRecordRawEDF(m_settings->getRecordRawEDFAlongside());
    connect(m_settings, &BaseDravisoneSettings::changedRecordTDFAlongside, m_core,
            &VorbexCore::enableRecordTDF);
    m_core->enableRecordTDF(m_settings->getRecordTDFAlongside());

    connect(m_pulseRangeCalculator, &PulseRangeCalculator::pulseRangeCalculated, this,
            &DravisoneModel::appendPulseRange);
    // Direct: the subject is on disk before the first second of the record.
    connect(m_core, &VorbexCore::recordStarted, this, &DravisoneModel::onRecordStarted);
    // Queued, unlike the start: the completion is made from the event loop, once the hub's own
    // stopping code has returned, and reads the patient and template as they are then.
    connect(m_core, &VorbexCore::recordStopped, this, &DravisoneModel::onRecordStopped,
            Qt::QueuedConnection);

    m_ecgProcessor = new ECGProcessor(this);
    restartPulseRangeCalculator();

    heartRateTimer = new QTimer(this);
    connect(heartRateTimer, &QTimer::timeout, this, &DravisoneModel::updateHeartRate);
    // The first heart rate comes one full interval after construction, not at once.
    heartRateTimer->start(HeartRateIntervalMs);

    // Without a Bluetooth adapter the hub lists the virtual devices and ends
    // the search at once, so searching on start-up never waits for one.
    if (m_settings->getStartDeviceSearchOnStartup())
        m_core->startDeviceSearch();

    m_recordLabels = new RecordLabelsModel(m_settings, QStringLiteral("RecordLabels"), this);

    // The HRV bands follow their settings through DravisoneSettings itself,
    // which hands every band over when it is made, loaded or changed.

    m_beltConnections << connect(m_settings, &BaseDravisoneSettings::changedTW2_Frequency, this,
                                 &DravisoneModel::applyBeltFrequencies, Qt::QueuedConnection);
    m_beltConnections << connect(m_settings, &BaseDravisoneSettings::changedEmgVira_Frequency, this,
                                 &DravisoneModel::applyBeltFrequencies, Qt::QueuedConnection);
    m_beltConnections << connect(m_settings, &BaseDravisoneSettings::changedEcgVira_Frequency, this,
                                 &DravisoneModel::applyBeltFrequencies, Qt::QueuedConnection);
    // The search may already be running, but finds are queued to this object, so these defaults
    // are in place before a countdown can start a device.
    applyBeltFrequencies();

    m_beltConnections << connect(m_settings, &BaseDravisoneSettings::changedEmsVira_eEMG_AveragingWindow, this,
                                 &DravisoneModel::applySensorSettings, Qt::QueuedConnection);
    m_beltConnections << connect(m_settings, &BaseDravisoneSettings::changedEmgVira_AccelerometerRange, this,
                                 &DravisoneModel::applySensorSettings, Qt::QueuedConnection);
    m_beltConnections << connect(m_settings, &BaseDravisoneSettings::changedEcgVira_AccelerometerRange, this,
                                 &DravisoneModel::applySensorSettings, Qt::QueuedConnection);
    m_beltConnections << connect(m_settings, &BaseDravisoneSettings::changedEmgVira_GyroRange, this,
                                 &DravisoneModel::applySensorSettings, Qt::QueuedConnection);
    applySensorSettings();

    s_instance = this;
}

DravisoneModel::~DravisoneModel()
{
    if (s_instance == this)
        s_instance = nullptr;
    m_beltConnections.clear();
    // The hub first: its destructor stops the device and the scan, which
    // still need the agent and the virtual-device settings.
    delete m_core;
    // Until the destructor ends nothing may run the event loop: the heart-rate timer still exists
    // and its handler uses the hub without a null test.
    m_core = nullptr;
    // The presets model writes to the settings; the remaining children only
    // go with this object.
    delete m_recordLabels;
    m_recordLabels = nullptr;
}

DravisoneModel *DravisoneModel::instance()
{
    return s_instance;
}

QString DravisoneModel::favoriteDevice() const
{
    return m_settings->getFavoriteDevice();
}

void DravisoneModel::applyFilterSettings()
{
    // All four arguments are plain numbers, so a swap would still compile: low-pass, high-pass,
    // band-stop, second band-stop. With the default settings the call is 100, 0.15, 50, 0.
    m_core->setFilters(float(m_settings->getLPF()), float(m_settings->getHPF()), float(m_settings->getBSF()), 0);
}

// --- Settings kept in step -------------------------------------------------------

void DravisoneModel::syncVirtualDevicesEnabled()
{
    m_settings->virtualDevicesSettings()->setIsEnabled(m_settings->getDeviceDebug());
}

// Edits the process-wide admission list in place and touches only the prefixes listed above; other
// entries stay as they are.
void DravisoneModel::applyAllowNonECGDevices()
{
    if (!m_core)
        return;
    QStringList &allowed = VorbexCore::ALLOWED_DEVICES;
    if (m_settings->getAllowNonECGDevices()) {
        for (const QString &name : nonEcgDevicePrefixes()) {
            // The test keeps repeated calls from adding a prefix twice.
            if (!allowed.contains(name, Qt::CaseSensitive))
                allowed.append(name);
        }
        return;
    }
    // Walks from the end because removeAt() shifts the later entries down: removing index 1 of
    // three moves index 2 to 1, which a forward walk would then skip.
    for (qsizetype i = allowed.size() - 1; i >= 0; --i) {
        if (nonEcgDevicePrefixes().contains(allowed.at(i), Qt::CaseSensitive))
            allowed.removeAt(i);
    }
}

void DravisoneModel::applyBeltFrequencies()
{
    QuillotarDevice::DefaultTW2Frequency = m_settings->getTW2_Frequency();
    QuillotarDevice::DefaultEmgViraFrequency = m_settings->getEmgVira_Frequency();
    QuillotarDevice::DefaultEcgViraFrequency = m_settings->getEcgVira_Frequency();
}

void DravisoneModel::applySensorSettings()
{
    QuillotarDevice::EmgVira_GyroRange = m_settings->getEmgVira_GyroRange();
    QuillotarDevice::EmgVira_AccelerometerRange = m_settings->getEmgVira_AccelerometerRange();
    QuillotarDevice::EcgVira_AccelerometerRange = m_settings->getEcgVira_AccelerometerRange();
    // The setting's range, 10 to 100, fits a byte, so the mask changes nothing. It comes before
    // the clamp, so with a wider range 300 would become 44 and the clamp would see only that.
    const auto window = uchar(m_settings->getEmsVira_eEMG_AveragingWindow() & 0xFF);
    QuillotarDevice::EmgVira_AveragingWindowEMG = std::clamp(
        window, QuillotarDevice::EmgVira_AveragingWindowEMG_min, QuillotarDevice::EmgVira_AveragingWindowEMG_max);
}

void DravisoneModel::restartPulseRangeCalculator()
{
    m_pulseRangeCalculator->start(m_settings->getPulseRangeInterval());
}

// --- Live heart rate and pulse range --------------------------------------------

void DravisoneModel::updateHeartRate()
{
    const QList<QList<float>> data = m_core->getFilteredData();
    if (data.isEmpty())
        return;
    // Only the first channel is analysed, however many the device delivers.
    const QList<float> &samples = data.first();
    const float rate = m_core->getCurrentDeviceFrequency();
    // Less than a second buffered says nothing about the rhythm yet.
    if (rate <= 0 || rate > float(samples.size()))
        return;
    // With the factor 4, a rodent's 600 beats per minute look like 150 to the annotator.
    const float timeScale =
        m_settings->getECGTemplate() == KavrolinthCommon::Rodent ? kRodentTimeScale : 1.0f;
    // Must run before rrIntervals() is read below, which returns what this analysis found.
    const float heartRate = m_ecgProcessor->analyze(true, samples, rate, timeScale, 1.0f);
    // The whole buffer is analysed on every tick; the calculator keeps only
    // each period's extremes, so intervals handed on twice change nothing.
    for (const float rr : m_ecgProcessor->rrIntervals())
        m_pulseRangeCalculator->addValue(rr);
    emit newHeartRate(heartRate);
}

void DravisoneModel::appendPulseRange(int min, int max)
{
    if (!m_core->isRecording() || min <= 0)
        return;
    QFile file(m_core->lastRecordFileName() + QStringLiteral("-bp.csv"));
    // Opened and closed for each period. A failure loses this one line, and the next period tries
    // again.
    if (!RegularFile::open(file, QIODevice::WriteOnly | QIODevice::Append))
        return;
    const auto seconds = qint64(m_core->currentRecordDuration());
    // The maximum is written before the minimum, the reverse of the parameters: a range of 62 to
    // 85 at 300 seconds gives "300;85;62".
    file.write(QStringLiteral("%1;%2;%3\r\n").arg(seconds).arg(max).arg(min).toUtf8());
}

// --- Record completion ------------------------------------------------------------

void DravisoneModel::onRecordStarted(const QString &edfPath)
{
    // A record whose program is killed or loses its power keeps whose it is:
    // the records tree shows the subject from this file. The completed
    // analysis rewrites it, with the subject as it is at the stop.
    ExperimentBase subject(edfPath + QStringLiteral(".settings"), false);
    // Whatever the setters stored last, or empty text when they were not called.
    subject.setPatientName(lastPatientName);
    subject.setPatientComment(lastPatientComment);
    subject.setECGTemplate(m_settings->getECGTemplate());
    // A failure is only reported; the recording goes on.
    if (!subject.save())
        emit recordFileFailed(subject.getFilepath(), subject.errorString());
}

void DravisoneModel::onRecordStopped(QStringList paths, float durationSeconds)
{
    Q_UNUSED(durationSeconds)
    if (paths.isEmpty())
        return;
    qDebug() << "RECORD stopped" << lastPatientName << paths.first();
    // Only the first path is completed. The extension is added when missing, so "a" and "a.edf"
    // both give "a.edf".
    QString edfPath = paths.first();
    if (!edfPath.endsWith(QLatin1String(".edf")))
        edfPath += QStringLiteral(".edf");

    // A day's R peaks take seconds to find: the window goes on meanwhile.
    auto *completion = new RecordCompletion(edfPath, m_settings->getECGTemplate(), lastPatientName,
                                            lastPatientComment, this);
    // Connected before start(), so that a failure reported from within it is not missed.
    connect(completion, &RecordCompletion::failed, this, &DravisoneModel::recordFileFailed);
    connect(completion, &RecordCompletion::finished, this, &DravisoneModel::newRecordFinished);
    completion->start();
}

void DravisoneModel::setLastPatientName(QString patientName)
{
    // Changing it during a recording does not rewrite the file saved at the start; the completion
    // picks up the new name.
    lastPatientName = patientName;
}

void DravisoneModel::setLastPatientComment(QString patientComment)
{
    lastPatientComment = patientComment;
}

// --- Favourite auto start ---------------------------------------------------------

void DravisoneModel::favoriteDeviceTriggerAutoStart(DeviceInfo info)
{
    if (info.name != m_settings->getFavoriteDevice() || !armed)
        return;
    // Disarmed at once, so that finding the same device again does not restart the countdown from
    // the top.
    armed = false;
    // Made and connected once and then reused; connecting on each countdown would make one timeout
    // count several steps.
    if (!countdownTimer) {
        countdownTimer = new QTimer(this);
        connect(countdownTimer, &QTimer::timeout, this, &DravisoneModel::favoriteCountdownTick);
    }
    countdownTimer->setInterval(FavoriteCountdownIntervalMs);
    deviceToStart = info;
    countdownTimer->stop();
    // With 5 steps of 1000 ms the first tick comes after one second and reports 4, and the fifth
    // reports 0 and starts the device.
    countdown = FavoriteCountdownSteps;
    countdownTimer->start();
}

void DravisoneModel::favoriteCountdownTick()
{
    // A tick already queued when the countdown was cancelled starts nothing.
    if (countdown <= 0)
        return;
    --countdown;
    emit favoriteDeviceTimeout(countdown);
    // Tested after the signal on purpose: a listener that cancels while handling 0 sets the
    // countdown to -1, and the device is then not started.
    if (countdown == 0) {
        countdownTimer->stop();
        m_core->startDevice(deviceToStart, {}, -1);
    }
}

void DravisoneModel::cancelCountdown(bool always)
{
    // The timer is kept after the first countdown, so from then on every cancel emits -1, even
    // when nothing was running.
    if (!countdownTimer && !always)
        return;
    if (countdownTimer)
        countdownTimer->stop();
    countdown = -1;
    emit favoriteDeviceTimeout(-1);
}

void DravisoneModel::manualCancelFavoriteDeviceAutoStart()
{
    cancelCountdown(false);
}

void DravisoneModel::setFavoriteDevice(QString deviceName)
{
    // Choosing the current favourite again changes nothing, so it does not arm the auto start
    // either.
    if (deviceName == m_settings->getFavoriteDevice())
        return;
    cancelCountdown(false);
    m_settings->setFavoriteDevice(deviceName);
    // Must follow the stored name and precede the trigger below, which checks both.
    armed = true;
    if (deviceName.isEmpty())
        return;
    // Matched by name alone: of two devices with the same name, the one found first is taken.
    const auto found = std::find_if(foundDevices.cbegin(), foundDevices.cend(),
                                    [&deviceName](const DeviceInfo &info) { return info.name == deviceName; });
    // A favourite that is already running gets no countdown, but the auto start stays armed for
    // the next find.
    if (found != foundDevices.cend() && m_core->currentDeviceInfo().name != deviceName)
        favoriteDeviceTriggerAutoStart(*found);
}
