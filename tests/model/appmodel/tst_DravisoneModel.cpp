// The application model: what it keeps in step with the settings, the
// device search without an adapter, the favourite's countdown, the live heart
// rate, the pulse-range lines of a recording and the completion of a
// finished record.
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "ECGProcessor.h"
#include "EDFDataProvider.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "ExperimentBase.h"
#include "FakeClock.h"
#include "FakeDiscoveryAgent.h"
#include "FileUtilities.h"
#include "GeneratorVirtualDevice.h"
#include "Latch.h"
#include "PeakTimesText.h"
#include "PulseRangeCalculator.h"
#include "QuillotarDevice.h"
#include "RecordCompletion.h"
#include "RecordLabel.h"
#include "RecordLabelsModel.h"
#include "SettingsSaves.h"
#include "TestSupport.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The model with its ticks and its countdown state in reach.
class ModelUnderTest : public DravisoneModel
{
public:
    using DravisoneModel::DravisoneModel;
    using DravisoneModel::countdownTimer;
    using DravisoneModel::favoriteCountdownTick;
    using DravisoneModel::foundDevices;
    using DravisoneModel::heartRateTimer;
    using DravisoneModel::updateHeartRate;
};

// Long enough never to fire during a test: the test steps the ticks itself.
constexpr int kNever = 24 * 3600 * 1000;

// An ECG record of ten minutes at 360 Hz, the reference beats over and over.
void writeTenMinuteEcg(const QString &edf)
{
    const QList<float> ecg = kavtest::referenceEcg();
    QList<float> samples;
    while (samples.size() < 600 * 360)
        samples.append(ecg);
    EDFWriter writer(edf, {QStringLiteral("ECG")}, 360, {}, {5000.0});
    QVERIFY(writer.isFileOpen());
    for (qsizetype at = 0; at + 360 <= samples.size() && at < 600 * 360; at += 360)
        QVERIFY(writer.writeData({samples.mid(at, 360)}));
    QVERIFY(writer.close());
}

// The countdown values said, a value repeated at once said once: the hub
// announces a virtual device's start twice (opened, then connected), and
// every start says -1.
QList<int> countdownValues(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &args : spy) {
        const int value = args.at(0).toInt();
        if (values.isEmpty() || values.last() != value)
            values.append(value);
    }
    return values;
}

// Peaks as a direct detection finds them, the samples negated as the record
// analysis hands them over (PeakDetectionTask::detectionGain).
QList<double> detectDirectly(const QString &record, float timeScale)
{
    EDFDataProvider provider(record);
    QList<float> samples = provider.getSingleChannelDataSamples(0, 0, -1);
    for (float &s : samples)
        s = -s;
    ECGProcessor processor;
    processor.analyze(true, samples, provider.getSamplingRate(), timeScale, 1.0f);
    return processor.rPeakTimes();
}

GeneratorVirtualDevice *runningGenerator(DravisoneModel &model)
{
    return qobject_cast<GeneratorVirtualDevice *>(model.core()->currentDevice());
}

} // namespace

class tst_DravisoneModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void constructionAppliesTheSettings();
    void settingChangesReachTheirUsers();
    void nonEcgAdmissionFollowsTheSetting();
    void searchOnStartupWithoutAdapter_data();
    void searchOnStartupWithoutAdapter();
    void favouriteCountdownStartsItOnce();
    void countdownInterrupted_data();
    void countdownInterrupted();
    void heartRateFromTheGenerator();
    void pulseRangeLinesWhileRecording();
    void finishedRecordIsAnalysed_data();
    void finishedRecordIsAnalysed();
    void modelGoesWhileARecordIsCompleted();
    void recordMovedWhileItIsCompleted_data();
    void recordMovedWhileItIsCompleted();
    void savesDuringACompletionStay_data();
    void savesDuringACompletionStay();
    void completionThatCannotWriteIsTold();
    void fileChangedUnderTheCompletionsWrite_data();
    void fileChangedUnderTheCompletionsWrite();
    void presetsSurviveARestart();

private:
    // Settings stored before the model reads them.
    void seed(const std::function<void(DravisoneSettings &)> &edit) const;
    // The generator listed, one ECG channel at 250 Hz, 60 beats per minute.
    void seedEcgGenerator(const QString &favourite = QString()) const;
    QString dataFolder() const { return m_dir->path() + QStringLiteral("/"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeDiscoveryAgent *m_agent = nullptr; // owned by the model
    QStringList m_allowed;
};

void tst_DravisoneModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    BaseDravisoneSettings::SettingsFilePath = m_dir->filePath(QStringLiteral("Settings.xml"));
    DravisoneModel::discoveryAgentFactory = [this] { return m_agent = new FakeDiscoveryAgent; };
    DravisoneModel::HeartRateIntervalMs = kNever;
    DravisoneModel::FavoriteCountdownIntervalMs = kNever;
    GeneratorVirtualDevice::resetSharedState();
    m_allowed = VorbexCore::ALLOWED_DEVICES;
}

void tst_DravisoneModel::cleanup()
{
    QVERIFY(!DravisoneModel::instance());
    DravisoneModel::discoveryAgentFactory = {};
    RecordCompletion::beforeWrite = {};
    DravisoneModel::HeartRateIntervalMs = 2000;
    DravisoneModel::FavoriteCountdownIntervalMs = 1000;
    VorbexCore::ALLOWED_DEVICES = m_allowed;
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::BPM;
    PulseRangeCalculator::bloodPressureMode = false;
    BaseDravisoneSettings::SettingsFilePath.clear();
    m_agent = nullptr;
    m_dir.reset();
}

void tst_DravisoneModel::seed(const std::function<void(DravisoneSettings &)> &edit) const
{
    DravisoneSettings settings;
    QVERIFY(settings.reload());
    edit(settings);
}

void tst_DravisoneModel::seedEcgGenerator(const QString &favourite) const
{
    seed([&favourite](DravisoneSettings &s) {
        s.setDeviceDebug(true);
        s.setFavoriteDevice(favourite);
        VirtualDevicesSettings *v = s.virtualDevicesSettings();
        v->setSignalType(GeneratorVirtualDevice::ECG);
        v->setGeneratorECGbpm(60);
        v->setGeneratorSamplingRate(250);
        v->setGeneratorChannelNames(QStringLiteral("ECG"));
    });
}

void tst_DravisoneModel::constructionAppliesTheSettings()
{
    seed([](DravisoneSettings &s) {
        s.setStartDeviceSearchOnStartup(false);
        s.setDeviceDebug(true);
        s.setDimensionRR(KavrolinthCommon::MS);
        s.setCalcBloodPressure(true);
        s.setLPF(40);
        s.setHPF(0.5);
        s.setBSF(60);
        s.setBSF2(25);
        s.setTW2_Frequency(QuillotarDevice::TW2_Frequency_500Hz);
        s.setEcgVira_Frequency(QuillotarDevice::EcgVira_Frequency_2000Hz);
        s.setEmgVira_GyroRange(QuillotarDevice::ExG_Gyro_pm250);
        s.setEcgVira_AccelerometerRange(QuillotarDevice::ExG_Accelerometer_pm8);
        s.setEmsVira_eEMG_AveragingWindow(42);
    });
    // Without the trailing separator the folders still land inside it.
    QPointer<ModelUnderTest> model = new ModelUnderTest(m_dir->path());
    QCOMPARE(DravisoneModel::instance(), model.data());
    QCOMPARE(model->recordsFolder(), dataFolder() + "Records/");
    QCOMPARE(model->montagesFolder(), dataFolder() + "Montages/");
    QCOMPARE(model->currentRecordFolder, model->recordsFolder());
    QVERIFY(QDir(model->recordsFolder()).exists());
    QVERIFY(QDir(model->montagesFolder()).exists());

    QVERIFY(model->settings()->virtualDevicesSettings()->getIsEnabled());
    QCOMPARE(DravisoneModel::CurrentDimensionRR, KavrolinthCommon::MS);
    QCOMPARE(KavrolinthCommon::CurrentDimensionRR, KavrolinthCommon::MS);
    QVERIFY(PulseRangeCalculator::bloodPressureMode);
    VorbexCore *core = model->core();
    QCOMPARE(core->getLPF(), 40.0f);
    QCOMPARE(core->getHPF(), 0.5f);
    QCOMPARE(core->getBSF(), 60.0f);
    QCOMPARE(core->getBSF2(), 0.0f);
    QVERIFY(core->isDataGrabModeEnabled());
    QCOMPARE(core->discoveryAgent.data(), m_agent);
    QVERIFY(!core->isSearchingDevices());
    QCOMPARE(m_agent->adapterChecks, 0);
    QCOMPARE(QuillotarDevice::DefaultTW2Frequency, QuillotarDevice::TW2_Frequency_500Hz);
    QCOMPARE(QuillotarDevice::DefaultEcgViraFrequency, QuillotarDevice::EcgVira_Frequency_2000Hz);
    QCOMPARE(QuillotarDevice::EmgVira_GyroRange, QuillotarDevice::ExG_Gyro_pm250);
    QCOMPARE(QuillotarDevice::EcgVira_AccelerometerRange, QuillotarDevice::ExG_Accelerometer_pm8);
    QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG), 42);
    QCOMPARE(model->heartRateTimer->interval(), kNever);
    QVERIFY(model->heartRateTimer->isActive());
    QVERIFY(model->recordLabels());
    QVERIFY(model->ecgProcessor());
    QVERIFY(model->pulseRangeCalculator());

    // Gone with a device running: the hub stops it, nothing is left pointing
    // at the model.
    model->core()->startDeviceSearch();
    kavtest::deliverQueued();
    QVERIFY(model->core()->startDevice(model->foundDevices.value(0)));
    delete model;
    QVERIFY(!DravisoneModel::instance());
    kavtest::deliverQueued();
}

void tst_DravisoneModel::settingChangesReachTheirUsers()
{
    seed([](DravisoneSettings &s) { s.setStartDeviceSearchOnStartup(false); });
    ModelUnderTest model(dataFolder());
    DravisoneSettings *s = model.settings();

    s->setDimensionRR(KavrolinthCommon::MS);
    QCOMPARE(DravisoneModel::CurrentDimensionRR, KavrolinthCommon::MS);
    s->setCalcBloodPressure(true);
    QVERIFY(PulseRangeCalculator::bloodPressureMode);
    s->setDeviceDebug(true);
    QVERIFY(s->virtualDevicesSettings()->getIsEnabled());
    s->setHumanLF(QPointF(0.05, 0.2));
    QCOMPARE(KavrolinthCommon::instance()->bands(KavrolinthCommon::Human).at(KavrolinthCommon::LFBand).range,
             QPointF(0.05, 0.2));
    s->setRodentHF(QPointF(1, 4));
    QCOMPARE(KavrolinthCommon::instance()->bands(KavrolinthCommon::Rodent).at(KavrolinthCommon::HFBand).range,
             QPointF(1, 4));

    // The belt's defaults follow from the event loop.
    s->setEmgVira_Frequency(QuillotarDevice::EmgVira_Frequency_2000Hz);
    s->setEmsVira_eEMG_AveragingWindow(10);
    s->setEmgVira_AccelerometerRange(QuillotarDevice::ExG_Accelerometer_pm16);
    kavtest::deliverQueued();
    QCOMPARE(QuillotarDevice::DefaultEmgViraFrequency, QuillotarDevice::EmgVira_Frequency_2000Hz);
    QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG), 10);
    QCOMPARE(QuillotarDevice::EmgVira_AccelerometerRange, QuillotarDevice::ExG_Accelerometer_pm16);

    // Filters reach the hub only when asked to, as the filter panel's Apply does.
    s->setLPF(30);
    QCOMPARE(model.core()->getLPF(), 100.0f);
    model.applyFilterSettings();
    QCOMPARE(model.core()->getLPF(), 30.0f);

    s->resetEmgVira_Frequency();
    s->resetEmsVira_eEMG_AveragingWindow();
    s->resetEmgVira_AccelerometerRange();
    kavtest::deliverQueued();
    QSignalSpy favourite(&model, &DravisoneModel::favoriteDeviceChanged);
    s->setFavoriteDevice(QStringLiteral("ZV-8 0042"));
    QCOMPARE(favourite.count(), 0); // queued
    kavtest::deliverQueued();
    QCOMPARE(favourite.count(), 1);
    QCOMPARE(model.favoriteDevice(), QStringLiteral("ZV-8 0042"));
}

void tst_DravisoneModel::nonEcgAdmissionFollowsTheSetting()
{
    // A name listed twice goes twice; other spellings are other names.
    VorbexCore::ALLOWED_DEVICES = {QStringLiteral("zv"), QStringLiteral("tw2"), QStringLiteral("TW2"),
                                   QStringLiteral("tw2")};
    seed([](DravisoneSettings &s) { s.setStartDeviceSearchOnStartup(false); });
    ModelUnderTest model(dataFolder());
    const QStringList without{QStringLiteral("zv"), QStringLiteral("TW2")};
    QCOMPARE(VorbexCore::ALLOWED_DEVICES, without);

    model.settings()->setAllowNonECGDevices(true);
    const QStringList with{QStringLiteral("zv"), QStringLiteral("TW2"), QStringLiteral("tw2"),
                           QStringLiteral("dravisone")};
    QCOMPARE(VorbexCore::ALLOWED_DEVICES, with);
    model.settings()->setAllowNonECGDevices(false);
    QCOMPARE(VorbexCore::ALLOWED_DEVICES, without);
    model.settings()->setAllowNonECGDevices(true);
    QCOMPARE(VorbexCore::ALLOWED_DEVICES, with);
}

void tst_DravisoneModel::searchOnStartupWithoutAdapter_data()
{
    QTest::addColumn<int>("adapter");
    QTest::addColumn<bool>("scanning");
    QTest::newRow("no adapter") << int(DeviceDiscoveryAgent::NoAdapter) << false;
    QTest::newRow("adapter off") << int(DeviceDiscoveryAgent::PoweredOff) << false;
    QTest::newRow("adapter on") << int(DeviceDiscoveryAgent::PoweredOn) << true;
}

void tst_DravisoneModel::searchOnStartupWithoutAdapter()
{
    QFETCH(int, adapter);
    QFETCH(bool, scanning);
    DravisoneModel::discoveryAgentFactory = [this, adapter] {
        m_agent = new FakeDiscoveryAgent;
        m_agent->adapter = DeviceDiscoveryAgent::AdapterState(adapter);
        return m_agent;
    };
    seed([](DravisoneSettings &s) { s.setDeviceDebug(true); });
    ModelUnderTest model(dataFolder());
    kavtest::deliverQueued();
    QCOMPARE(m_agent->adapterChecks, 1);
    QCOMPARE(m_agent->starts, scanning ? 1 : 0);
    QCOMPARE(model.core()->isSearchingDevices(), scanning);
    QCOMPARE(model.foundDevices.size(), 1);
    QCOMPARE(model.foundDevices.at(0).name, GeneratorVirtualDevice::deviceName);
}

void tst_DravisoneModel::favouriteCountdownStartsItOnce()
{
    DravisoneModel::FavoriteCountdownIntervalMs = 0;
    seedEcgGenerator(GeneratorVirtualDevice::deviceName);
    ModelUnderTest model(dataFolder());
    QSignalSpy timeouts(&model, &DravisoneModel::favoriteDeviceTimeout);
    QSignalSpy starts(model.core(), &VorbexCore::deviceStarting);

    QTRY_COMPARE(countdownValues(timeouts), QList<int>({4, 3, 2, 1, 0, -1}));
    QCOMPARE(starts.count(), 1);
    QCOMPARE(model.core()->currentDeviceInfo().name, GeneratorVirtualDevice::deviceName);
    QCOMPARE(model.countdownTimer->interval(), 0);
    QVERIFY(!model.countdownTimer->isActive());

    // Found again by a later search: no second countdown.
    timeouts.clear();
    model.core()->startDeviceSearch();
    kavtest::deliverQueued(4);
    QCOMPARE(countdownValues(timeouts), QList<int>({-1}));
    QVERIFY(!model.countdownTimer->isActive());
    QCOMPARE(starts.count(), 1);

    // Chosen again (after another favourite) while found and not running:
    // the countdown starts at once.
    timeouts.clear();
    model.setFavoriteDevice(QStringLiteral("ZV-8 0042"));
    model.setFavoriteDevice(GeneratorVirtualDevice::deviceName);
    QVERIFY(model.countdownTimer->isActive());
    QTRY_COMPARE(countdownValues(timeouts), QList<int>({-1, 4, 3, 2, 1, 0, -1}));
    QCOMPARE(starts.count(), 2);
}

void tst_DravisoneModel::countdownInterrupted_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("timeouts");
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("autoStarted");

    QTest::newRow("new search") << "search" << QList<int>{4, 3, -1} << 0 << false;
    QTest::newRow("another start") << "start" << QList<int>{4, 3, -1} << 1 << false;
    QTest::newRow("cancelled") << "cancel" << QList<int>{4, 3, -1} << 0 << false;
    QTest::newRow("favourite cleared") << "clear" << QList<int>{4, 3, -1} << 0 << false;
    QTest::newRow("same favourite chosen") << "same" << QList<int>{4, 3, 2, 1, 0, -1} << 1 << true;
}

void tst_DravisoneModel::countdownInterrupted()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, timeouts);
    QFETCH(int, starts);
    QFETCH(bool, autoStarted);

    seedEcgGenerator(GeneratorVirtualDevice::deviceName);
    ModelUnderTest model(dataFolder());
    kavtest::deliverQueued();
    QVERIFY(model.countdownTimer);
    QCOMPARE(model.countdownTimer->interval(), kNever);
    QSignalSpy timeout(&model, &DravisoneModel::favoriteDeviceTimeout);
    QSignalSpy starting(model.core(), &VorbexCore::deviceStarting);
    model.favoriteCountdownTick();
    model.favoriteCountdownTick();

    if (action == "search")
        model.core()->startDeviceSearch();
    else if (action == "start")
        QVERIFY(model.core()->startDevice(model.foundDevices.value(0)));
    else if (action == "cancel")
        model.manualCancelFavoriteDeviceAutoStart();
    else if (action == "clear")
        model.setFavoriteDevice(QString());
    else if (action == "same")
        model.setFavoriteDevice(GeneratorVirtualDevice::deviceName);
    kavtest::deliverQueued(4);
    for (int i = 0; i < 3; ++i)
        model.favoriteCountdownTick();
    kavtest::deliverQueued();

    QCOMPARE(countdownValues(timeout), timeouts);
    QCOMPARE(starting.count(), starts);
    QCOMPARE(model.core()->currentDeviceInfo().name == GeneratorVirtualDevice::deviceName,
             autoStarted || action == "start");
}

void tst_DravisoneModel::heartRateFromTheGenerator()
{
    FakeClock clock;
    seedEcgGenerator();
    ModelUnderTest model(dataFolder());
    QSignalSpy rates(&model, &DravisoneModel::newHeartRate);

    // No device: nothing to say.
    model.updateHeartRate();
    kavtest::deliverQueued();
    QVERIFY(model.core()->startDevice(model.foundDevices.value(0)));
    GeneratorVirtualDevice *generator = runningGenerator(model);
    QVERIFY(generator);
    generator->onDataTimer();

    // Less than a second buffered: still nothing.
    clock.advance(900);
    generator->onDataTimer();
    kavtest::deliverQueued();
    QVERIFY(!model.core()->getFilteredData().value(0).isEmpty());
    model.updateHeartRate();
    QCOMPARE(rates.count(), 0);

    // A second and a bit holds no rhythm yet.
    clock.advance(300);
    generator->onDataTimer();
    kavtest::deliverQueued();
    model.updateHeartRate();
    QCOMPARE(rates.count(), 1);
    QCOMPARE(rates.at(0).at(0).toFloat(), -1.0f);

    for (int second = 0; second < 9; ++second) {
        clock.advance(1000);
        generator->onDataTimer();
        kavtest::deliverQueued();
    }
    model.pulseRangeCalculator()->clear();
    model.updateHeartRate();
    QCOMPARE(rates.count(), 2);
    const float bpm = rates.at(1).at(0).toFloat();
    QVERIFY2(qAbs(bpm - 60.0f) <= 1.0f, qPrintable(QString::number(bpm)));
    // The beats went on to the pulse range as well.
    const PulseRangeSample range = model.pulseRangeCalculator()->currentRange();
    QVERIFY2(range.min >= 55 && range.max <= 65 && range.min <= range.max,
             qPrintable(QString("%1..%2").arg(range.min).arg(range.max)));
}

void tst_DravisoneModel::pulseRangeLinesWhileRecording()
{
    FakeClock clock;
    seedEcgGenerator();
    ModelUnderTest model(dataFolder());
    kavtest::deliverQueued();
    PulseRangeCalculator *calculator = model.pulseRangeCalculator();

    // Not recording: nothing is written anywhere.
    emit calculator->pulseRangeCalculated(55, 80);
    QVERIFY(model.core()->startDevice(model.foundDevices.value(0)));
    GeneratorVirtualDevice *generator = runningGenerator(model);
    QVERIFY(generator);
    generator->onDataTimer();
    const QString edf = model.core()->startRecord(model.recordsFolder() + "live", false);
    QVERIFY(!edf.isEmpty());
    const QString csv = model.core()->lastRecordFileName() + "-bp.csv";
    QVERIFY(!QFileInfo::exists(csv));

    for (int step = 0; step < 619; ++step) {
        clock.advance(100);
        generator->onDataTimer();
    }
    kavtest::deliverQueued();
    QCOMPARE(model.core()->currentRecordDuration(), 61.0f);
    emit calculator->pulseRangeCalculated(55, 80);
    emit calculator->pulseRangeCalculated(0, 0); // a period without beats
    emit calculator->pulseRangeCalculated(0, 120);
    QCOMPARE(kavtest::fileContent(csv), QByteArray("61;80;55\r\n"));
    clock.advance(1000);
    generator->onDataTimer();
    kavtest::deliverQueued();
    emit calculator->pulseRangeCalculated(58, 71);
    QCOMPARE(kavtest::fileContent(csv), QByteArray("61;80;55\r\n62;71;58\r\n"));

    model.core()->stopRecord();
    emit calculator->pulseRangeCalculated(50, 90);
    QCOMPARE(kavtest::fileContent(csv), QByteArray("61;80;55\r\n62;71;58\r\n"));
    kavtest::deliverQueued();

    // A file that cannot be opened loses the line and nothing else happens.
    const QString blocked = model.core()->startRecord(model.recordsFolder() + "blocked", false);
    QVERIFY(!blocked.isEmpty());
    QVERIFY(QDir().mkpath(model.core()->lastRecordFileName() + "-bp.csv"));
    for (int second = 0; second < 2; ++second) {
        clock.advance(1000);
        generator->onDataTimer();
    }
    kavtest::deliverQueued();
    emit calculator->pulseRangeCalculated(55, 80);
    model.core()->stopRecord();
    kavtest::deliverQueued();
}

void tst_DravisoneModel::finishedRecordIsAnalysed_data()
{
    QTest::addColumn<int>("ecgTemplate");
    QTest::addColumn<bool>("settingsFileThere");
    QTest::newRow("rodent, new record") << int(KavrolinthCommon::Rodent) << false;
    QTest::newRow("rodent, settings file already there") << int(KavrolinthCommon::Rodent) << true;
    QTest::newRow("human, new record") << int(KavrolinthCommon::Human) << false;
}

void tst_DravisoneModel::finishedRecordIsAnalysed()
{
    QFETCH(int, ecgTemplate);
    QFETCH(bool, settingsFileThere);
    const auto wanted = KavrolinthCommon::ECGProcessingTemplate(ecgTemplate);

    // A minute of a human ECG written as if sampled four times as fast: an
    // animal's heart at about 300 beats per minute.
    constexpr int kRate = 360;
    const QList<float> ecg = kavtest::referenceEcg().mid(0, 60 * kRate);
    QCOMPARE(ecg.size(), 60 * kRate);
    seed([wanted](DravisoneSettings &s) {
        s.setStartDeviceSearchOnStartup(false);
        s.setECGTemplate(wanted);
    });
    ModelUnderTest model(dataFolder());
    const QString edf = model.recordsFolder() + "2024.03.05-14.07.09.123.edf";
    {
        EDFWriter writer(edf, {QStringLiteral("ECG")}, 4 * kRate, {}, {5000.0});
        QVERIFY(writer.isFileOpen());
        QVERIFY(writer.writeData({ecg}));
        QVERIFY(writer.close());
    }
    const QList<double> rodent = detectDirectly(edf, 4.0f);
    const QList<double> human = detectDirectly(edf, 1.0f);
    QVERIFY(rodent.size() > 2 * human.size());
    if (settingsFileThere) {
        Experiment earlier(edf, true);
        earlier.setECGTemplate(KavrolinthCommon::Human);
        earlier.setPatientName(QStringLiteral("Someone else"));
        earlier.finishBackgroundSave();
        QVERIFY(QFileInfo::exists(edf + ".settings"));
    }

    model.setLastPatientName(QStringLiteral("Mouse 7"));
    model.setLastPatientComment(QStringLiteral("after the injection"));
    QSignalSpy finished(&model, &DravisoneModel::newRecordFinished);
    // The hub names the signal file without its extension here.
    emit model.core()->recordStopped({edf.chopped(4)}, 60);
    QCOMPARE(finished.count(), 0); // queued
    kavtest::deliverQueued();
    // The template and the subject are on disk at once; the peaks come
    // from a worker, and only then is the record said to be finished.
    {
        ExperimentBase early(edf + ".settings", false);
        QVERIFY(early.reload());
        QCOMPARE(early.getECGTemplate(), wanted);
        QCOMPARE(early.getPatientName(), QStringLiteral("Mouse 7"));
    }
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(finished.count(), 1);

    Experiment stored(edf, false);
    QVERIFY(stored.reload());
    QCOMPARE(stored.getECGTemplate(), wanted);
    QCOMPARE(stored.getPatientName(), QStringLiteral("Mouse 7"));
    QCOMPARE(stored.getPatientComment(), QStringLiteral("after the injection"));
    QCOMPARE(stored.peaks, wanted == KavrolinthCommon::Rodent ? rodent : human);
    // Nobody placed a pick: the records page detects again without asking.
    Experiment file(edf, false, Experiment::SettingsOnly);
    QVERIFY(file.reload());
    QCOMPARE(file.getPeaksAsDetected(), !file.getRRData().isEmpty());
}

// The model goes (the program closes) while a finished record's peaks are
// still being found: nothing waits for the detection's end or touches what
// went, the subject stays in the record's settings file and no peaks are
// stored, so the record's next opening finds them.
void tst_DravisoneModel::modelGoesWhileARecordIsCompleted()
{
    seed([](DravisoneSettings &s) { s.setStartDeviceSearchOnStartup(false); });
    auto model = std::make_unique<ModelUnderTest>(dataFolder());
    const QString edf = model->recordsFolder() + "long.edf";
    // Ten minutes, so the detection is still running below.
    writeTenMinuteEcg(edf);
    if (QTest::currentTestFailed())
        return;
    model->setLastPatientName(QStringLiteral("Rat 3"));
    QSignalSpy finished(model.get(), &DravisoneModel::newRecordFinished);
    emit model->core()->recordStopped({edf}, 600);
    kavtest::deliverQueued();
    model.reset();
    QCOMPARE(finished.count(), 0);

    ExperimentBase fields(edf + ".settings", false);
    QVERIFY(fields.reload());
    QCOMPARE(fields.getPatientName(), QStringLiteral("Rat 3"));
    const QString text = QString::fromUtf8(kavtest::fileContent(edf + ".settings"));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("<RRData>[0-9]"))), qPrintable(text));
}

// The records page moves a record (letting its readers go first, as it
// does) while the model completes it: the completion stores nothing in the
// old place, whatever it had read, and still ends.
void tst_DravisoneModel::recordMovedWhileItIsCompleted_data()
{
    QTest::addColumn<bool>("onceOpen");
    QTest::newRow("while it opens") << false;
    QTest::newRow("once it is open") << true;
}

void tst_DravisoneModel::recordMovedWhileItIsCompleted()
{
    QFETCH(bool, onceOpen);
    seed([](DravisoneSettings &s) { s.setStartDeviceSearchOnStartup(false); });
    ModelUnderTest model(dataFolder());
    const QString edf = model.recordsFolder() + "moved.edf";
    const QString elsewhere = model.recordsFolder() + "Elsewhere/";
    QVERIFY(QDir().mkpath(elsewhere));
    // Ten minutes, so the detection is still running below.
    writeTenMinuteEcg(edf);
    if (QTest::currentTestFailed())
        return;
    model.setLastPatientName(QStringLiteral("Rat 4"));
    QSignalSpy finished(&model, &DravisoneModel::newRecordFinished);
    emit model.core()->recordStopped({edf}, 600);
    kavtest::deliverQueued();
    QVERIFY(QFileInfo::exists(edf + ".settings")); // the subject, at once
    if (onceOpen) {
        // Caught as the opening ends, before the detection that follows can
        // end too: polled, a loaded machine may pass over the whole stretch
        // in which the file is held open.
        EDFReaderOpening *opening = EDFReaderOpening::pending(edf);
        if (opening && !opening->isDone()) {
            QSignalSpy opened(opening, &EDFReaderOpening::opened);
            QVERIFY(opened.wait(30000));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!EDFReaderOpening::pending(edf) && EDFReaderDepo::Instance()->openedFiles().contains(edf),
                                 30000);
    }

    EDFReaderDepo *depot = EDFReaderDepo::Instance();
    for (const QString &open : depot->openedFiles()) {
        if (open == edf)
            depot->closeEvery(open);
    }
    QVERIFY(QFile::rename(edf, elsewhere + "moved.edf"));
    QVERIFY(QFile::rename(edf + ".settings", elsewhere + "moved.edf.settings"));
    QVERIFY(finished.count() == 1 || finished.wait(30000));

    QVERIFY(!QFileInfo::exists(edf + ".settings"));
    ExperimentBase fields(elsewhere + "moved.edf.settings", false);
    QVERIFY(fields.reload());
    QCOMPARE(fields.getPatientName(), QStringLiteral("Rat 4"));
    // The moved record opens as any other and finds its peaks.
    Experiment moved(elsewhere + "moved.edf", false);
    QVERIFY(moved.reload());
    QVERIFY(moved.peaks.size() > 30);
}

// The records page saves the record's settings while the model completes
// it (the page opens the record at once, as users do): what the page saved
// stays, and the completion's peaks go in only where they still belong.
void tst_DravisoneModel::savesDuringACompletionStay_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("peaksStored");
    QTest::newRow("a comment") << "comment" << true;
    QTest::newRow("the subject's name") << "name" << true;
    QTest::newRow("another template") << "template" << false;
    QTest::newRow("another channel") << "channel" << false;
    QTest::newRow("a record filter") << "filter" << false;
    QTest::newRow("the low-pass filter") << "low-pass" << false;
    QTest::newRow("the band-stop filter") << "band-stop" << false;
    QTest::newRow("another detector") << "detector" << false;
    QTest::newRow("another gain") << "scale" << false;
    QTest::newRow("edited peaks") << "peaks" << false;
}

void tst_DravisoneModel::savesDuringACompletionStay()
{
    QFETCH(QString, change);
    QFETCH(bool, peaksStored);
    seed([](DravisoneSettings &s) {
        s.setStartDeviceSearchOnStartup(false);
        s.setECGTemplate(KavrolinthCommon::Human);
    });
    ModelUnderTest model(dataFolder());
    const QString edf = model.recordsFolder() + "saved.edf";
    // Ten minutes, so the detection is still running below.
    writeTenMinuteEcg(edf);
    if (QTest::currentTestFailed())
        return;
    model.setLastPatientName(QStringLiteral("Rat 5"));
    QSignalSpy finished(&model, &DravisoneModel::newRecordFinished);
    QSignalSpy failed(&model, &DravisoneModel::recordFileFailed);
    emit model.core()->recordStopped({edf}, 600);
    // One turn of the event loop at a time, until the record's opening has
    // ended in the completion's reading of the settings file and the start
    // of the detection (the opening is no longer pending then): the end of
    // the detection comes turns later, after the page has saved.
    QDeadlineTimer deadline(30000);
    do {
        QCoreApplication::processEvents();
        if (EDFReaderOpening::pending(edf))
            QThread::msleep(2);
    } while (EDFReaderOpening::pending(edf) && !deadline.hasExpired());
    QVERIFY(!EDFReaderOpening::pending(edf));

    const QString edited = PeakTimesText::format({1000, 1800, 2600});
    {
        Experiment page(edf, true, Experiment::SettingsOnly);
        QVERIFY(page.reload());
        QCOMPARE(page.getPatientName(), QStringLiteral("Rat 5"));
        if (change == "comment")
            page.setPatientComment(QStringLiteral("slept through the night"));
        else if (change == "name")
            page.setPatientName(QStringLiteral("Rat 5, left cage"));
        else if (change == "template")
            page.setECGTemplate(KavrolinthCommon::Rodent);
        else if (change == "channel")
            page.setChannelIndex(2);
        else if (change == "filter")
            page.setHPF(0.5f);
        else if (change == "low-pass")
            page.setLPF(40.0f);
        else if (change == "band-stop")
            page.setBSF(50.0f);
        else if (change == "detector")
            page.setRRDetector(Experiment::PeakDetector);
        else if (change == "scale")
            page.setScale(2.0f);
        else
            page.setRRData(edited);
        QVERIFY(page.errorString().isEmpty());
    }
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(failed.count(), 0);

    Experiment stored(edf, false, Experiment::SettingsOnly);
    QVERIFY(stored.reload());
    QCOMPARE(stored.getPatientName(),
             change == "name" ? QStringLiteral("Rat 5, left cage") : QStringLiteral("Rat 5"));
    QCOMPARE(stored.getPatientComment(),
             change == "comment" ? QStringLiteral("slept through the night") : QString());
    QCOMPARE(stored.getECGTemplate(), change == "template" ? KavrolinthCommon::Rodent : KavrolinthCommon::Human);
    QCOMPARE(stored.getChannelIndex(), change == "channel" ? 2 : 1);
    QCOMPARE(stored.getHPF(), change == "filter" ? 0.5f : 0.0f);
    QCOMPARE(stored.getLPF(), change == "low-pass" ? 40.0f : 0.0f);
    QCOMPARE(stored.getBSF(), change == "band-stop" ? 50.0f : 0.0f);
    QCOMPARE(stored.getRRDetector(), change == "detector" ? Experiment::PeakDetector : Experiment::ECG);
    QCOMPARE(stored.getScale(), change == "scale" ? 2.0f : 1.0f);
    const QList<double> peaks = PeakTimesText::parse(stored.getRRData());
    if (peaksStored) {
        QVERIFY2(peaks.size() > 500, qPrintable(QString::number(peaks.size())));
        QVERIFY(!stored.getSegmentsData().isEmpty());
    } else if (change == "peaks") {
        QCOMPARE(stored.getRRData(), edited);
    } else {
        QVERIFY2(peaks.isEmpty(), qPrintable(stored.getRRData().left(200)));
    }
}

// A completion whose settings file cannot be written says so, naming the
// file and the reason, before the record is said to be finished.
void tst_DravisoneModel::completionThatCannotWriteIsTold()
{
    seed([](DravisoneSettings &s) { s.setStartDeviceSearchOnStartup(false); });
    ModelUnderTest model(dataFolder());
    const QString edf = model.recordsFolder() + "unwritable.edf";
    writeTenMinuteEcg(edf);
    if (QTest::currentTestFailed())
        return;
    model.setLastPatientName(QStringLiteral("Rat 6"));
    QSignalSpy finished(&model, &DravisoneModel::newRecordFinished);
    QSignalSpy failed(&model, &DravisoneModel::recordFileFailed);
    emit model.core()->recordStopped({edf}, 600);
    kavtest::deliverQueued();
    QCOMPARE(failed.count(), 0);
    // Something takes the file's place while the peaks are found.
    QVERIFY(QFile::remove(edf + ".settings"));
    QVERIFY(QDir().mkdir(edf + ".settings"));
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), edf + ".settings");
    QVERIFY2(failed.at(0).at(1).toString().contains("a folder"), qPrintable(failed.at(0).at(1).toString()));
    QCOMPARE(finished.count(), 1);
}

// The records page, which read the record's settings file before the
// completion's peaks were in it, asks for a write of it while the
// completion's write is on its way, or the file is changed beside the
// program's writes: that change lands, and the completion reads the file
// again and stores its peaks into it, or leaves the page's own peaks; a
// file that changes under every try keeps what was saved last, without
// peaks.
void tst_DravisoneModel::fileChangedUnderTheCompletionsWrite_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("everyTry");
    QTest::newRow("a comment saved by the page") << "comment" << false;
    QTest::newRow("edited peaks saved by the page") << "peaks" << false;
    QTest::newRow("a comment at every try") << "comment" << true;
    QTest::newRow("a comment written beside the program") << "beside" << false;
}

void tst_DravisoneModel::fileChangedUnderTheCompletionsWrite()
{
    QFETCH(QString, change);
    QFETCH(bool, everyTry);
    seed([](DravisoneSettings &s) { s.setStartDeviceSearchOnStartup(false); });
    ModelUnderTest model(dataFolder());
    const QString edf = model.recordsFolder() + "changed.edf";
    const QString settingsPath = edf + ".settings";
    writeTenMinuteEcg(edf);
    if (QTest::currentTestFailed())
        return;
    const QString edited = PeakTimesText::format({1000, 1800, 2600});
    model.setLastPatientName(QStringLiteral("Rat 7"));
    QSignalSpy finished(&model, &DravisoneModel::newRecordFinished);
    QSignalSpy failed(&model, &DravisoneModel::recordFileFailed);
    emit model.core()->recordStopped({edf}, 600);
    kavtest::deliverQueued();
    // The page opens the record as soon as it is listed: the subject, no peaks.
    Experiment page(edf, true, Experiment::SettingsOnly);
    QVERIFY(page.reload());
    QCOMPARE(page.getPatientName(), QStringLiteral("Rat 7"));

    // The page's write lands after the completion's, as behind a busy disk:
    // where no write of the file is on its way as the completion writes, a
    // held one is, and the page's waits behind it.
    kavtest::Latch latch;
    QObject blocker;
    int writes = 0;
    RecordCompletion::beforeWrite = [&](const QString &path) {
        if (path != settingsPath || (writes > 0 && !everyTry))
            return;
        ++writes;
        if (change == "beside") {
            // Read as it is: this worker's own write is the one on its way.
            QString text = QString::fromUtf8(FileUtilities::readRegularFile(path).value_or(QByteArray()));
            QVERIFY(text.contains(QStringLiteral("<PatientComment></PatientComment>")));
            text.replace(QStringLiteral("<PatientComment></PatientComment>"),
                         QStringLiteral("<PatientComment>comment 1</PatientComment>"));
            QVERIFY(FileUtilities::replaceFile(path, text.toUtf8()));
            return;
        }
        const bool writing = SettingsSaves::pending(path);
        QMetaObject::invokeMethod(
            &model,
            [&] {
                if (!writing && writes == 1) {
                    SettingsSaves::write(settingsPath, &blocker,
                                         [&latch] {
                                             latch.hold();
                                             return QString();
                                         },
                                         [](const QString &) {});
                    QVERIFY(latch.reached());
                }
                if (change == "peaks")
                    page.setRRData(edited);
                else
                    page.setPatientComment(QStringLiteral("comment %1").arg(writes));
            },
            Qt::BlockingQueuedConnection);
    };
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    latch.open();
    SettingsSaves::settle(settingsPath);
    QCOMPARE(failed.count(), 0);
    QVERIFY(everyTry ? writes > 1 : writes == 1);

    Experiment stored(edf, false, Experiment::SettingsOnly);
    QVERIFY(stored.reload());
    QCOMPARE(stored.getPatientName(), QStringLiteral("Rat 7"));
    if (change == "peaks") {
        QCOMPARE(stored.getRRData(), edited);
        QVERIFY(!stored.getPeaksAsDetected());
        return;
    }
    QCOMPARE(stored.getPatientComment(), QStringLiteral("comment %1").arg(writes));
    const QList<double> peaks = PeakTimesText::parse(stored.getRRData());
    if (everyTry) {
        QVERIFY2(peaks.isEmpty(), qPrintable(stored.getRRData().left(200)));
    } else {
        QVERIFY2(peaks.size() > 500, qPrintable(QString::number(peaks.size())));
        QVERIFY(stored.getPeaksAsDetected());
    }
}

void tst_DravisoneModel::presetsSurviveARestart()
{
    seed([](DravisoneSettings &s) { s.setStartDeviceSearchOnStartup(false); });
    {
        DravisoneModel model(dataFolder());
        model.recordLabels()->setText(2, QStringLiteral("Eyes closed"));
        model.recordLabels()->setKey(2, Qt::Key_F5);
    }
    DravisoneModel model(dataFolder());
    QCOMPARE(model.recordLabels()->labels().at(2)->text, QStringLiteral("Eyes closed"));
    QCOMPARE(model.recordLabels()->textForKey(Qt::Key_F5), QStringLiteral("Eyes closed"));
}

QTEST_MAIN(tst_DravisoneModel)
#include "tst_DravisoneModel.moc"
