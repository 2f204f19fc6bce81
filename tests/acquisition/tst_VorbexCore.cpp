// The hub's state, settings, device search and device start and stop.
#include "DeviceFamilies.h"
#include "FakeClock.h"
#include "FakeDevice.h"
#include "FakeDiscoveryAgent.h"
#include "GeneratorVirtualDevice.h"
#include "HubSignalLog.h"
#include "QtDeviceDiscoveryAgent.h"
#include "QuillotarDevice.h"
#include "ScriptedBleTransport.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "VirtualDevicesSettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using BleDriver = TestVorbexCore::BleDriver;
// Lets the enum be a column type in admittedDeviceGetsItsDriver_data() and be read back with
// QFETCH.
Q_DECLARE_METATYPE(BleDriver)

namespace {

// Carries out pending deleteLater() calls now. A test function does not go back to the event loop
// between its steps, so such objects would otherwise stay alive. Other queued events are left
// where they are.
void deleteLaterObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Settings that list the generator with the given channel names and rate.
struct GeneratorSettings
{
    explicit GeneratorSettings(const QString &names = QStringLiteral("O1,T3,Fp1"), int rate = 125)
    {
        // The settings are disabled by default, and a disabled generator is not listed by a
        // search.
        settings.setIsEnabled(true);
        settings.setGeneratorChannelNames(names);
        settings.setGeneratorSamplingRate(rate);
    }
    // Hubs are given the address of this member. The tests declare the GeneratorSettings before
    // the hub, so it is destroyed after the hub.
    VirtualDevicesSettings settings;
};

// The belt family's class-wide rates, put back when the test ends.
struct BeltRates
{
    // Overwrites static members that every belt object in the process shares, so an instance
    // should live no longer than the one test that needs it.
    BeltRates(QuillotarDevice::TW2_Frequency tw2, QuillotarDevice::EmgVira_Frequency emg,
              QuillotarDevice::EcgVira_Frequency ecg)
    {
        QuillotarDevice::DefaultTW2Frequency = tw2;
        QuillotarDevice::DefaultEmgViraFrequency = emg;
        QuillotarDevice::DefaultEcgViraFrequency = ecg;
    }
    // Writes fixed values, 250, 1000 and 1000 Hz, and not what was there before. Being a
    // destructor, it also runs when a failed QCOMPARE returns from the test early.
    ~BeltRates()
    {
        QuillotarDevice::DefaultTW2Frequency = QuillotarDevice::TW2_Frequency_250Hz;
        QuillotarDevice::DefaultEmgViraFrequency = QuillotarDevice::EmgVira_Frequency_1000Hz;
        QuillotarDevice::DefaultEcgViraFrequency = QuillotarDevice::EcgVira_Frequency_1000Hz;
    }
};

using Block = QList<QList<float>>;

// Numbered from 0: names(3) gives C0, C1, C2. A count of 0 gives an empty list.
QStringList names(int count, const QString &prefix = QStringLiteral("C"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

} // namespace

// The tests share no member objects, and those that need a hub build their own. What they do share
// is static: VorbexCore::ALLOWED_DEVICES, the belt rates and the transport factory. A test that
// changes one of these has to put it back, or it alters the tests that run after it.
class tst_VorbexCore : public QObject
{
    Q_OBJECT

private slots:
    void initialState()
    {
        TestVorbexCore hub;
        QCOMPARE(hub.getCurrentDeviceFrequency(), 0.0f);
        QVERIFY(hub.getCurrentMontage().isEmpty());
        // No montage exists yet, so index 0 names no channel. The getters have to answer with a
        // neutral value instead of reading past the end of a list.
        QCOMPARE(hub.getFilter(VorbexCore::HPF, 0), 0.0f);
        QCOMPARE(hub.getChannelScale(0), 1.0);
        QCOMPARE(hub.getChannelVisualScale(0), 1.0);
        QCOMPARE(hub.getChannelOffset(0), 1.0);
        QCOMPARE(hub.montageChannel(0), MontageChannel());
        QCOMPARE(hub.getCurrentSpectrumFrequencies(), QList<float>{1.0f});
        QCOMPARE(hub.getCurrentMetaIndexLevel(2), 0.0f);
        // A negative index is out of range as well and must not be used for access.
        QCOMPARE(hub.getCurrentMetaIndexLevel(-1), 0.0f);
        QCOMPARE(hub.getStorageTimeSeconds(), 10);
        // bsf2 starts at -1 because its expected value is 0; had it started at 0, a getter that
        // never wrote it would pass unnoticed.
        float lpf = 0, hpf = 0, bsf = 0, bsf2 = -1;
        hub.getFilters(lpf, hpf, bsf, bsf2);
        QCOMPARE(QList<float>({lpf, hpf, bsf, bsf2}), QList<float>({40, 2, 50, 0}));
        QCOMPARE(hub.getLPFOrder(), 4);
        QCOMPARE(hub.getHPFOrder(), 4);
        QVERIFY(!hub.isSearchingDevices() && !hub.isBluetoothOn() && !hub.isDeviceStarted());
        QVERIFY(!hub.isRecording() && !hub.isRecordPaused() && !hub.isDataGrabModeEnabled());
        QVERIFY(hub.getDeviceList().isEmpty());
        QCOMPARE(hub.currentDevice(), nullptr);
        QVERIFY(hub.getFilteredData().isEmpty());
    }

    void allowedPrefixesAreFilledByTheFirstHubOnly()
    {
        // The list is static and may already have been filled by an earlier test, so it is emptied
        // to make the next hub really the first one.
        VorbexCore::ALLOWED_DEVICES.clear();
        const QStringList expected{"kavrolinth", "zv8g (0030)", "zv8g (0035)", "zv",
                                   "TW2",        "EMG-VIRA",    "ECG-VIRA",    "ZV16"};
        {
            VorbexCore first;
            QCOMPARE(VorbexCore::ALLOWED_DEVICES, expected);
        }
        // The list outlives the first hub. The second one finds it filled and must not append the
        // same eight prefixes again.
        VorbexCore second;
        QCOMPARE(VorbexCore::ALLOWED_DEVICES, expected);
    }

    // One float column serves orders and frequencies alike, and orders are cast to int before the
    // call. The rows show orders held within 1 to 8, sections within 1 to 2 and frequencies at 0
    // or above.
    void settersClamp_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("rebuild");
        QTest::addColumn<float>("stored");

        QTest::newRow("HPF order 0") << "HPFOrder" << 0.0f << false << 1.0f;
        QTest::newRow("HPF order 12") << "HPFOrder" << 12.0f << false << 8.0f;
        QTest::newRow("LPF order 9, rebuilt") << "LPFOrder" << 9.0f << true << 8.0f;
        QTest::newRow("LPF sections 5") << "LPFOrderFIR" << 5.0f << false << 2.0f;
        QTest::newRow("HPF sections 0") << "HPFOrderFIR" << 0.0f << false << 1.0f;
        QTest::newRow("LPF -3, rebuilt") << "LPF" << -3.0f << true << 0.0f;
        QTest::newRow("HPF 1.5") << "HPF" << 1.5f << false << 1.5f;
        QTest::newRow("BSF -1, rebuilt") << "BSF" << -1.0f << true << 0.0f;
        QTest::newRow("BSF2 60") << "BSF2" << 60.0f << false << 60.0f;
    }

    void settersClamp()
    {
        QFETCH(QString, setter);
        QFETCH(float, value);
        QFETCH(bool, rebuild);
        QFETCH(float, stored);

        TestVorbexCore hub;
        QSignalSpy rebuilt(&hub, &VorbexCore::dataRecreated);
        // A value no setter stores. If a row names a setter that the chain below does not know,
        // got keeps -100 and the comparison fails.
        float got = -100;
        if (setter == "HPFOrder") {
            hub.setHPFOrder(int(value), rebuild);
            got = float(hub.getHPFOrder());
        } else if (setter == "LPFOrder") {
            hub.setLPFOrder(int(value), rebuild);
            got = float(hub.getLPFOrder());
        } else if (setter == "LPFOrderFIR") {
            hub.setLPFOrderFIR(int(value), rebuild);
            // lpfOrderFIR is read directly as a member, as is hpfOrderFIR below.
            got = float(hub.lpfOrderFIR);
        } else if (setter == "HPFOrderFIR") {
            hub.setHPFOrderFIR(int(value), rebuild);
            got = float(hub.hpfOrderFIR);
        } else if (setter == "LPF") {
            hub.setLPF(value, rebuild);
            got = hub.getLPF();
        } else if (setter == "HPF") {
            hub.setHPF(value, rebuild);
            got = hub.getHPF();
        } else if (setter == "BSF") {
            hub.setBSF(value, rebuild);
            got = hub.getBSF();
        } else if (setter == "BSF2") {
            hub.setBSF2(value, rebuild);
            got = hub.getBSF2();
        }
        QCOMPARE(got, stored);
        // The data is rebuilt only on request, so a caller can set several filters and pay for one
        // rebuild.
        QCOMPARE(rebuilt.count(), rebuild ? 1 : 0);
    }

    void setFiltersClampsAndAlwaysRebuilds()
    {
        TestVorbexCore hub;
        QSignalSpy rebuilt(&hub, &VorbexCore::dataRecreated);
        // Unlike the single setters this takes no rebuild flag. The two negative values become 0,
        // the others are kept, and the four changes together cause one dataRecreated.
        hub.setFilters(-1, 3, -2, 60);
        // Each variable starts at something other than its expected result, so one that is not
        // written shows up.
        float lpf = 1, hpf = 0, bsf = 1, bsf2 = 0;
        hub.getFilters(lpf, hpf, bsf, bsf2);
        QCOMPARE(QList<float>({lpf, hpf, bsf, bsf2}), QList<float>({0, 3, 0, 60}));
        QCOMPARE(rebuilt.count(), 1);
    }

    void bandRanges_data()
    {
        QTest::addColumn<bool>("meditation");
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<double>("storedLow");
        QTest::addColumn<double>("storedHigh");
        QTest::addColumn<bool>("custom");

        // Both ends are below the floor of 0.5 and are lifted to it, which leaves a range of zero
        // width.
        QTest::newRow("meditation below the floor") << true << 0.2f << 0.1f << 0.5 << 0.5 << true;
        // 8.04 and 13.96 each lie 0.04 from 8 and 14. They are stored as given, but a range this
        // close to the default does not count as custom.
        QTest::newRow("meditation within 0.05") << true << 8.04f << 13.96f << 8.04 << 13.96 << false;
        QTest::newRow("meditation wider") << true << 8.0f << 20.0f << 8.0 << 20.0 << true;
        QTest::newRow("concentration default") << false << 14.0f << 35.0f << 14.0 << 35.0 << false;
        // A high end below the low one is raised to it, so 10 and 5 become 10 and 10; the ends are
        // not swapped.
        QTest::newRow("concentration high below low") << false << 10.0f << 5.0f << 10.0 << 10.0 << true;
        QTest::newRow("concentration low below the floor") << false << 0.1f << 40.0f << 0.5 << 40.0 << true;
    }

    void bandRanges()
    {
        QFETCH(bool, meditation);
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(double, storedLow);
        QFETCH(double, storedHigh);
        QFETCH(bool, custom);

        TestVorbexCore hub;
        if (meditation) {
            hub.setMeditationRange(low, high);
            // The values went in as float, and 8.04f is not the same number as the double 8.04.
            // QCOMPARE on doubles would be far too strict, so a tolerance of 1e-5 is used.
            QVERIFY(qAbs(hub.meditationLow - storedLow) < 1e-5);
            QVERIFY(qAbs(hub.meditationHigh - storedHigh) < 1e-5);
            QCOMPARE(hub.customMeditationRange, custom);
            // The two ranges have separate flags, and setting one must not mark the other as
            // custom.
            QVERIFY(!hub.customConcentrationRange);
        } else {
            hub.setConcentrationRange(low, high);
            QVERIFY(qAbs(hub.concentrationLow - storedLow) < 1e-5);
            QVERIFY(qAbs(hub.concentrationHigh - storedHigh) < 1e-5);
            QCOMPARE(hub.customConcentrationRange, custom);
            QVERIFY(!hub.customMeditationRange);
        }
    }

    void admission_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extraPrefix");
        QTest::addColumn<bool>("admitted");

        QTest::newRow("empty") << "" << "" << false;
        // The word "Bluetooth" with a capital B refuses the name even though a matching prefix was
        // added for this row. In lower case, as in the next two rows, only the prefix list
        // decides.
        QTest::newRow("capitalised Bluetooth") << "BluetoothZV" << "bluetooth" << false;
        QTest::newRow("lower-case bluetooth, no prefix") << "bluetooth speaker" << "" << false;
        QTest::newRow("lower-case bluetooth, prefix") << "bluetooth speaker" << "bluetooth" << true;
        // Prefixes are compared without regard to case: the list holds "zv8g (0030)" in lower case
        // and "TW2" in upper case, and both match names written the other way.
        QTest::newRow("headband, upper case") << "ZV8G (0030) 12" << "" << true;
        QTest::newRow("headband, exact") << "zv8g (0030)" << "" << true;
        QTest::newRow("belt, lower case") << "tw2-eeg16-1033" << "" << true;
        QTest::newRow("EMG sensor") << "EMG-VIRA 0042" << "" << true;
        QTest::newRow("ECG belt") << "Kavrolinth-2 0007" << "" << true;
        QTest::newRow("family word, not added") << "dravisone-8" << "" << false;
        QTest::newRow("family word, added") << "dravisone-8" << "dravisone" << true;
        QTest::newRow("another peripheral") << "Phone" << "" << false;
    }

    void admission()
    {
        QFETCH(QString, name);
        QFETCH(QString, extraPrefix);
        QFETCH(bool, admitted);

        TestVorbexCore hub;
        // Kept so that an extra prefix of one row does not admit names in the next.
        const QStringList before = VorbexCore::ALLOWED_DEVICES;
        if (!extraPrefix.isEmpty())
            VorbexCore::ALLOWED_DEVICES.append(extraPrefix);
        const bool result = hub.isAllowedDevice(name);
        // The list is put back before the comparison, because a failed QCOMPARE returns from the
        // function at once and would skip this line.
        VorbexCore::ALLOWED_DEVICES = before;
        QCOMPARE(result, admitted);
    }

    void admittedDeviceGetsItsDriver_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<BleDriver>("driver");
        QTest::addColumn<QString>("variant");

        // Only the exact upper-case name gets the "ECGx1" variant. The next row has the same name
        // in lower case: it still gets the belt driver, but no variant.
        QTest::newRow("one-channel ECG belt") << "TW2-EEG16-1033" << true << BleDriver::Belt << "ECGx1";
        QTest::newRow("belt name in lower case") << "tw2-eeg16-1033" << true << BleDriver::Belt << "";
        QTest::newRow("21-channel cap") << "TW2-EEG21-0001" << true << BleDriver::Belt << "";
        QTest::newRow("EMG sensor") << "EMG-VIRA-1090" << true << BleDriver::Belt << "";
        QTest::newRow("ECG sensor") << "ecg-vira-2" << true << BleDriver::Belt << "";
        QTest::newRow("headband") << "ZV-8 (0042)" << true << BleDriver::Headband << "";
        QTest::newRow("ECG headband") << "Kavrolinth-2 (0007)" << true << BleDriver::Headband << "";
        // "ZV16" also begins with the headband's prefix "zv", so the cap has to be tested for
        // first, or it would be given the headband driver.
        QTest::newRow("16-channel cap, before the headband's zv") << "ZV16-0003" << true << BleDriver::Belt << "";
        QTest::newRow("16-channel cap in lower case") << "zv16 (0003)" << true << BleDriver::Belt << "";
        QTest::newRow("headband named like a cap, no digits") << "ZV1-6 (0003)" << true << BleDriver::Headband << "";
        // The driver column is only a filler here; a refused name returns from the test before it
        // is compared.
        QTest::newRow("refused") << "Phone" << false << BleDriver::Headband << "";
    }

    // Through the agent: the admission handler, the driver choice and the
    // registration that announces the device.
    void admittedDeviceGetsItsDriver()
    {
        QFETCH(QString, name);
        QFETCH(bool, admitted);
        QFETCH(BleDriver, driver);
        QFETCH(QString, variant);

        // The agent is declared before the hub that holds a pointer to it, so it is destroyed
        // after the hub. The other tests with an agent keep the same order.
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.discoveryAgent = &agent;
        HubSignalLog log(&hub);
        hub.startDeviceSearch();
        // take() hands over the entries so far and empties the log, so that the checks below see
        // only what the discovery causes.
        log.take();
        agent.discover(name);
        QVERIFY(log.entries.isEmpty()); // admission runs queued
        kavtest::deliverQueued();

        if (!admitted) {
            // A refused peripheral leaves no trace: no driver is made and no signal reaches the
            // listeners.
            QVERIFY(hub.madeDevices.isEmpty());
            QVERIFY(log.entries.isEmpty());
            return;
        }
        QCOMPARE(hub.madeDevices.size(), 1);
        QCOMPARE(hub.madeDevices[0].name, name);
        QCOMPARE(hub.madeDevices[0].driver, driver);
        QCOMPARE(hub.madeDevices[0].variant, variant);
        QCOMPARE(log.entries, QStringList{"deviceFound(" + name + ")"});
        QCOMPARE(hub.getDeviceList().size(), 1);
        QCOMPARE(hub.getDeviceList()[0]->name(), name);
    }

    void admittedDeviceGetsTheFamilyDriver_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("driverClass");
        QTest::addColumn<QString>("variant");

        QTest::newRow("headband") << "ZV-8 (0042)" << "DravisoneDevice" << "";
        QTest::newRow("ECG headband") << "Kavrolinth-2 (0007)" << "DravisoneDevice" << "";
        QTest::newRow("16-channel cap") << "ZV16-0003" << "QuillotarDevice" << "";
        QTest::newRow("one-channel ECG belt") << "TW2-EEG16-1033" << "QuillotarDevice" << "ECGx1";
        QTest::newRow("EMG sensor") << "EMG-VIRA-1090" << "QuillotarDevice" << "";
    }

    // The hub's own drivers, each over the transport the factory gives, as
    // children of the hub.
    void admittedDeviceGetsTheFamilyDriver()
    {
        QFETCH(QString, name);
        QFETCH(QString, driverClass);
        QFETCH(QString, variant);

        // Counts how often the factory is asked. The lambda holds this variable by reference, so
        // the factory must not stay installed once the function returns.
        int transports = 0;
        BleTransport::setFactory([&transports](const QBluetoothDeviceInfo &, QObject *parent) {
            ++transports;
            return new ScriptedBleTransport(parent);
        });
        // Removes the factory on every way out, including a failed QCOMPARE. The hub is declared
        // later and is therefore destroyed first, while the factory is still in place.
        const auto restore = qScopeGuard([] { BleTransport::setFactory({}); });
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        // With this set, the hub makes the driver classes named in the table.
        hub.realDrivers = true;
        hub.discoveryAgent = &agent;
        hub.startDeviceSearch();
        agent.discover(name);
        kavtest::deliverQueued();

        QCOMPARE(hub.getDeviceList().size(), 1);
        AbstractDevice *device = hub.getDeviceList()[0];
        QCOMPARE(QString::fromLatin1(device->metaObject()->className()), driverClass);
        // As a child of the hub, the driver is deleted with it.
        QCOMPARE(device->parent(), &hub);
        QCOMPARE(device->variant(), variant);
        // One sighting asks for exactly one transport.
        QCOMPARE(transports, 1);
        QCOMPARE(hub.getFoundDevices().size(), 1);
        QCOMPARE(hub.getFoundDevices()[0].name, device->name());
    }

    void virtualDevicesAreListed_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("channelNames");
        QTest::addColumn<QStringList>("listedNames");

        // The text is split at commas, each part is trimmed, and empty parts are dropped, so "O1,
        // T3,,Fp1" gives three names.
        QTest::newRow("empty part dropped") << true << "O1, T3,,Fp1" << QStringList{"O1", "T3", "Fp1"};
        QTest::newRow("disabled") << false << "O1,T3" << QStringList();
        // Enabled, but " , " leaves no name after trimming. A generator without channels is not
        // listed at all.
        QTest::newRow("no channel names") << true << " , " << QStringList();
    }

    void virtualDevicesAreListed()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, channelNames);
        QFETCH(QStringList, listedNames);

        GeneratorSettings generator(channelNames, 125);
        generator.settings.setIsEnabled(enabled);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&generator.settings);
        QSignalSpy found(&hub, &VorbexCore::deviceFound);
        // No discovery agent is set, so the search is over when the call returns and the results
        // can be checked without delivering queued events.
        QVERIFY(hub.startDeviceSearch());

        if (listedNames.isEmpty()) {
            QCOMPARE(found.count(), 0);
            QCOMPARE(hub.getDeviceCount(), 0);
            return;
        }
        QCOMPARE(found.count(), 1);
        const auto info = found[0][0].value<DeviceInfo>();
        QCOMPARE(info.name, QStringLiteral("GeneratorDevice"));
        QCOMPARE(info.model, QStringLiteral("Virtual"));
        QVERIFY(info.serialNumber.isEmpty());
        // The maximum stays at 10 whatever the settings list; the three names only decide the two
        // counts below.
        QCOMPARE(info.maxChannels, 10);
        QCOMPARE(info.channelCount, 3);
        QCOMPARE(info.preferredChannelCount, 3);
        QCOMPARE(info.battery, -1);
        // A mode maps a channel count to its rate, and the generator has just the one from its
        // settings: 3 channels at 125 Hz.
        QCOMPARE(info.channelModes, (QMap<int, float>{{3, 125.0f}}));
        QCOMPARE(info.channelNames, listedNames);
        QCOMPARE(hub.getFoundDevices().size(), 1);
        QCOMPARE(hub.getDeviceList(), QList<AbstractDevice *>{hub.generator});
    }

    // Switching the virtual devices on or changing what they list searches
    // again by itself; a running device is not stopped for it.
    void virtualDeviceChangesSearchAgain()
    {
        // Starts disabled, so that the first search finds nothing and the later ones can be told
        // apart from it.
        GeneratorSettings generator(QStringLiteral("O1,T3"), 125);
        generator.settings.setIsEnabled(false);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&generator.settings);
        QVERIFY(hub.startDeviceSearch());
        QCOMPARE(hub.getFoundDevices().size(), 0);
        HubSignalLog log(&hub);

        generator.settings.setIsEnabled(true);
        // The repeated search is queued, not run inside the setter. This is what lets the two
        // changes further down end in a single search.
        kavtest::deliverQueued();
        QCOMPARE(log.take(),
                 QStringList({"deviceSearchStarted", "deviceFound(GeneratorDevice)", "deviceSearchFinished"}));
        QCOMPARE(hub.getFoundDevices().value(0).channelNames, QStringList({"O1", "T3"}));

        // Several changes at once: one search, with what they made.
        generator.settings.setGeneratorChannelNames(QStringLiteral("ECG"));
        generator.settings.setGeneratorSamplingRate(250);
        kavtest::deliverQueued();
        QCOMPARE(log.take(),
                 QStringList({"deviceSearchStarted", "deviceFound(GeneratorDevice)", "deviceSearchFinished"}));
        // The one search has to show both changes together, the new name and the 250 Hz, and no
        // state in between.
        QCOMPARE(hub.getFoundDevices().value(0).channelNames, QStringList({"ECG"}));
        QCOMPARE(hub.getFoundDevices().value(0).channelModes, (QMap<int, float>{{1, 250.0f}}));

        // The waveform changes no entry of the list.
        generator.settings.setSignalType(GeneratorVirtualDevice::Sine);
        kavtest::deliverQueued();
        QVERIFY(log.take().isEmpty());

        generator.settings.setIsEnabled(false);
        kavtest::deliverQueued();
        QCOMPARE(log.take(), QStringList({"deviceSearchStarted", "deviceSearchFinished"}));
        QVERIFY(hub.getFoundDevices().isEmpty());

        // The device was taken off the list above, so it has to be found again before it can be
        // started.
        generator.settings.setIsEnabled(true);
        kavtest::deliverQueued();
        QVERIFY(hub.startDevice(hub.foundInfo("GeneratorDevice")));
        log.take();
        generator.settings.setGeneratorChannelNames(QStringLiteral("O1,O2"));
        kavtest::deliverQueued();
        QCOMPARE(hub.currentDevice(), hub.generator);
        // A search stops the running device first, as searchStopsTheRunningDeviceFirst() shows, so
        // a change of settings must not start one now.
        QVERIFY(!log.take().contains(QStringLiteral("deviceSearchStarted")));
        hub.stopDevice();
    }

    void searchWithoutAdapterEndsAtOnce_data()
    {
        QTest::addColumn<bool>("withAgent");
        QTest::addColumn<int>("adapter");

        // The adapter column has no effect in this row, as the agent is never given to the hub.
        QTest::newRow("no agent") << false << int(DeviceDiscoveryAgent::PoweredOn);
        QTest::newRow("no adapter") << true << int(DeviceDiscoveryAgent::NoAdapter);
        QTest::newRow("adapter stays off") << true << int(DeviceDiscoveryAgent::PoweredOff);
    }

    void searchWithoutAdapterEndsAtOnce()
    {
        QFETCH(bool, withAgent);
        QFETCH(int, adapter);

        GeneratorSettings generator;
        FakeDiscoveryAgent agent;
        // The column is a plain int, so the value is cast back to the enum here.
        agent.adapter = DeviceDiscoveryAgent::AdapterState(adapter);
        TestVorbexCore hub;
        if (withAgent)
            hub.discoveryAgent = &agent;
        hub.setVirtualDeviceSettings(&generator.settings);
        HubSignalLog log(&hub);

        // The call succeeds without Bluetooth, because the virtual devices can still be listed.
        // All three signals come before it returns.
        QVERIFY(hub.startDeviceSearch());
        QCOMPARE(log.entries,
                 QStringList({"deviceSearchStarted", "deviceFound(GeneratorDevice)", "deviceSearchFinished"}));
        QVERIFY(!hub.isSearchingDevices());
        QVERIFY(!hub.isBluetoothOn());
        // With the adapter missing or off, a scan is not even attempted.
        QCOMPARE(agent.starts, 0);
    }

    void searchStopsTheRunningDeviceFirst()
    {
        TestVorbexCore hub;
        FakeDevice *device = hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        QVERIFY(hub.startDevice(hub.foundInfo(device->name())));
        HubSignalLog log(&hub);
        hub.startDeviceSearch();
        // Only the first two entries are compared: the point is that the old device is gone before
        // the new search is announced.
        QCOMPARE(log.entries.mid(0, 2), QStringList({"deviceStopped", "deviceSearchStarted"}));
        QCOMPARE(device->calls.stop, 1);
        QCOMPARE(hub.currentDevice(), nullptr);
    }

    void bluetoothSearchRunsUntilTheScanEnds()
    {
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.discoveryAgent = &agent;
        HubSignalLog log(&hub);

        // The adapter is on, so this time the call only begins the search. It stays open until the
        // agent reports its end.
        hub.startDeviceSearch();
        QCOMPARE(log.take(), QStringList{"deviceSearchStarted"});
        QVERIFY(hub.isSearchingDevices());
        QVERIFY(hub.isBluetoothOn());
        QCOMPARE(agent.starts, 1);

        agent.discover("ZV-8 (0042)");
        agent.discover("Phone");
        kavtest::deliverQueued();
        // The phone was sighted too but is not admitted, so it causes no signal.
        QCOMPARE(log.take(), QStringList{"deviceFound(ZV-8 (0042))"});
        QVERIFY(hub.isSearchingDevices());

        agent.finish();
        kavtest::deliverQueued();
        QCOMPARE(log.take(), QStringList{"deviceSearchFinished"});
        QVERIFY(!hub.isSearchingDevices());
        QCOMPARE(hub.getDeviceCount(), 1);
    }

    // A failed scan never finishes; it must not leave the hub searching.
    void failedScanEndsTheSearch()
    {
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.discoveryAgent = &agent;
        HubSignalLog log(&hub);
        hub.startDeviceSearch();
        log.take();

        // The fake agent reports an error and no finish, and the hub has to treat that as the end
        // of the search as well.
        agent.fail();
        kavtest::deliverQueued();
        QCOMPARE(log.entries, QStringList{"deviceSearchFinished"});
        QVERIFY(!hub.isSearchingDevices());
    }

    void stopDeviceSearchEndsAtOnce()
    {
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.discoveryAgent = &agent;
        HubSignalLog log(&hub);
        hub.startDeviceSearch();
        log.take();

        // Ends the search inside the call, so a listener does not have to wait for the scan to
        // wind down.
        hub.stopDeviceSearch();
        QCOMPARE(log.take(), QStringList{"deviceSearchFinished"});
        QVERIFY(!hub.isSearchingDevices());
        QVERIFY(!agent.active);
        // The scan's own cancellation follows.
        kavtest::deliverQueued();
        // One stop therefore gives two deviceSearchFinished signals, one at once and one when the
        // scan reports its own end. Listeners have to cope with the repetition.
        QCOMPARE(log.take(), QStringList{"deviceSearchFinished"});
    }

    // The platform's stack on a machine without an adapter: the search ends
    // by itself, whichever way the stack reports it.
    void searchWithThePlatformStackEnds()
    {
        QtDeviceDiscoveryAgent agent;
        // The result depends on the machine, so the test is skipped where an adapter can be
        // powered on.
        if (agent.powerOnAdapter() == DeviceDiscoveryAgent::PoweredOn)
            QSKIP("A powered Bluetooth adapter is present: a real scan would run for its full time-out");
        TestVorbexCore hub;
        hub.discoveryAgent = &agent;
        QSignalSpy finished(&hub, &VorbexCore::deviceSearchFinished);
        hub.startDeviceSearch();
        // The stack may answer at once or later through the event loop. The macro keeps processing
        // events for up to 5 seconds and stops as soon as the condition holds.
        QTRY_VERIFY_WITH_TIMEOUT(!hub.isSearchingDevices(), 5000);
        // At least one and not exactly one, since the end of a search may be announced more than
        // once.
        QVERIFY(finished.count() >= 1);
        QVERIFY(!hub.isBluetoothOn());
    }

    void platformScanWithoutAdapterReportsAnError()
    {
        QtDeviceDiscoveryAgent agent;
        if (agent.powerOnAdapter() == DeviceDiscoveryAgent::PoweredOn)
            QSKIP("A powered Bluetooth adapter is present");
        QSignalSpy failed(&agent, &DeviceDiscoveryAgent::errorOccurred);
        QSignalSpy finished(&agent, &DeviceDiscoveryAgent::finished);
        agent.start();
        // Either signal is accepted, but only one of them: the sum has to reach 1.
        QTRY_COMPARE_WITH_TIMEOUT(failed.count() + finished.count(), 1, 5000);
        agent.stop();
    }

    // Hours of searching must not pile up device objects: those of an
    // earlier search are deleted, the generator is kept.
    void newSearchDeletesTheDevicesItReplaces()
    {
        GeneratorSettings generator;
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.discoveryAgent = &agent;
        hub.setVirtualDeviceSettings(&generator.settings);

        hub.startDeviceSearch();
        agent.discover("ZV-8 (0001)");
        kavtest::deliverQueued();
        // The generator comes first in the list and the headband second. QPointer turns null when
        // its object is deleted, which is how the test notices it.
        QPointer<AbstractDevice> first = hub.getDeviceList().value(1);
        QVERIFY(first);
        QPointer<GeneratorVirtualDevice> keptGenerator = hub.generator;
        QVERIFY(keptGenerator);

        // Fifty rounds with two sightings each. If replaced devices were kept, about a hundred of
        // them would have piled up by the end.
        for (int round = 0; round < 50; ++round) {
            hub.startDeviceSearch();
            agent.discover("ZV-8 (0001)");
            agent.discover("ZV-8 (0001)"); // sighted twice: the second replaces the first
            kavtest::deliverQueued();
            // Replaced devices go through deleteLater(), and nothing in this loop would carry that
            // out by itself.
            deleteLaterObjects();
        }
        QVERIFY(!first);
        // The generator has to be the same object as before the rounds, not a new one with the
        // same name.
        QCOMPARE(hub.generator, keptGenerator.data());
        const auto children = hub.findChildren<AbstractDevice *>(Qt::FindDirectChildrenOnly);
        // The generator and the present headband account for two; the bound leaves room for one
        // more.
        QVERIFY2(children.size() <= 3, qPrintable(QString::number(children.size())));
        QCOMPARE(hub.getDeviceList().size(), 2);
    }

    void foundDescription_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<float>("rate");
        QTest::addColumn<int>("preferred");

        // The rate follows from the number of channels: 1000 Hz for one, 500 for two, 125 for
        // four, six, eight and nineteen, 250 for sixteen and twenty-one.
        QTest::newRow("1 channel") << "ZV-1 (0001)" << 1 << 1000.0f << 1;
        QTest::newRow("2 channels") << "ZV-2 (0001)" << 2 << 500.0f << 2;
        QTest::newRow("4 channels") << "ZV4 (0001)" << 4 << 125.0f << 4;
        QTest::newRow("6 channels") << "ZV6 (0001)" << 6 << 125.0f << 6;
        QTest::newRow("8 channels") << "ZV-8 (0042)" << 8 << 125.0f << 8;
        QTest::newRow("16 channels") << "TW2-EEG16-2001" << 16 << 250.0f << 16;
        QTest::newRow("19 channels") << "TW2-EEG21-0001" << 19 << 125.0f << 19;
        QTest::newRow("21 channels") << "TW2-EEG21-0002" << 21 << 250.0f << 21;
        // Three channels match no known mode. The device is still listed, but with an empty map,
        // and a rate of 0 stands for that in this table.
        QTest::newRow("3 channels: no mode") << "ZV-3 (0001)" << 3 << 0.0f << 3;
        QTest::newRow("two-channel ECG belt") << "Kavrolinth-2 (0007)" << 2 << 500.0f << 2;
        QTest::newRow("its name in lower case") << "kavrolinth-2x" << 2 << 500.0f << 2;
        // Here the name decides too: the device has two channels and a two-channel mode, yet one
        // channel is preferred.
        QTest::newRow("KAB prefers one") << "KAB-0001" << 2 << 500.0f << 1;
        QTest::newRow("Ka prefers one") << "Kavrolinth 5" << 1 << 1000.0f << 1;
    }

    void foundDescription()
    {
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(float, rate);
        QFETCH(int, preferred);

        TestVorbexCore hub;
        QSignalSpy found(&hub, &VorbexCore::deviceFound);
        // Adding the device announces it directly, so deviceFound comes without a search.
        FakeDevice *device = hub.addFakeDevice(name, names(channels));
        QCOMPARE(found.count(), 1);
        const auto info = found[0][0].value<DeviceInfo>();
        QCOMPARE(info.name, name);
        QCOMPARE(info.model, QStringLiteral("FakeDevice"));
        QCOMPARE(info.serialNumber, device->serialNumber());
        QCOMPARE(info.maxChannels, channels);
        QCOMPARE(info.channelCount, channels);
        QCOMPARE(info.preferredChannelCount, preferred);
        const QMap<int, float> modes = rate > 0 ? QMap<int, float>{{channels, rate}} : QMap<int, float>();
        QCOMPARE(info.channelModes, modes);
        QCOMPARE(hub.getFoundDevices().size(), 1);
    }

    // The rate at the start need not be the one listed when the device was found. TW2-EEG16-2001
    // is listed with 250 Hz in foundDescription_data() and starts here with the 500 Hz of the belt
    // settings.
    void startingDescription_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("requested");
        QTest::addColumn<float>("rate");
        QTest::addColumn<QStringList>("montage");
        QTest::addColumn<int>("deviceChannels");

        QTest::newRow("two-channel headband") << "ZV-2 (0001)" << 2 << -1 << 500.0f << QStringList{"O1", "O2"} << 2;
        QTest::newRow("ECG headband") << "Kasper (0001)" << 1 << -1 << 1000.0f << QStringList{"ECG"} << 1;
        QTest::newRow("two-channel ECG belt")
            << "Kavrolinth-2 (0007)" << 2 << -1 << 500.0f << QStringList{"ECG", "Omega"} << 2;
        QTest::newRow("EMG sensor") << "EMG-VIRA-1090" << 1 << -1 << 2000.0f << QStringList{"ECG"} << 1;
        QTest::newRow("ECG sensor") << "ECG-VIRA-0003" << 1 << -1 << 500.0f << QStringList{"O1"} << 1;
        // Six channels normally mean 125 Hz; this name gets 250.
        QTest::newRow("6E headband") << "ZV6E (0030)" << 6 << -1 << 250.0f
                                     << QStringList{"O1", "T3", "Fp1", "Fp2", "T4", "O2"} << 6;
        QTest::newRow("four channels") << "ZV4 (0001)" << 4 << -1 << 125.0f << QStringList{"O1", "Fp1", "Fp2", "O2"}
                                       << 4;
        QTest::newRow("eight channels") << "ZV-8 (0042)" << 8 << -1 << 125.0f
                                        << QStringList{"O1", "P3", "C3", "F3", "F4", "C4", "P4", "O2"} << 8;
        QTest::newRow("belt at the settings' rate")
            << "TW2-EEG16-2001" << 16 << -1 << 500.0f << DeviceFamilies::TW_ChanNames16() << 16;
        QTest::newRow("21-channel cap") << "TW2-EEG21-0002" << 21 << -1 << 500.0f
                                        << DeviceFamilies::TW_ChanNames21Opt() << 21;
        // Three channels are asked for, but the device only has a mode for eight. The rate and the
        // montage are those of the eight-channel mode, while the number of channels in use becomes
        // the three that were asked for.
        QTest::newRow("count not among the modes")
            << "ZV-8 (0043)" << 8 << 3 << 125.0f << QStringList{"O1", "P3", "C3", "F3", "F4", "C4", "P4", "O2"} << 3;
    }

    void startingDescription()
    {
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(int, requested);
        QFETCH(float, rate);
        QFETCH(QStringList, montage);
        QFETCH(int, deviceChannels);

        // All three rates differ from the usual 250, 1000 and 1000 Hz, so a start that ignored
        // these settings would show up in the table.
        BeltRates belt(QuillotarDevice::TW2_Frequency_500Hz, QuillotarDevice::EmgVira_Frequency_2000Hz,
                       QuillotarDevice::EcgVira_Frequency_500Hz);
        TestVorbexCore hub;
        FakeDevice *device = hub.addFakeDevice(name, names(channels));
        // A requested count of -1 leaves the choice to the hub.
        QVERIFY(hub.startDevice(hub.foundInfo(name), {}, requested));
        QCOMPARE(hub.getCurrentDeviceFrequency(), rate);
        QCOMPARE(hub.getCurrentMontageChannelNames(), montage);
        QCOMPARE(hub.currentChannelCount, deviceChannels);
        QCOMPARE(hub.currentDevice(), device);
        QCOMPARE(hub.currentDeviceInfo().name, name);
        QCOMPARE(device->calls.open, 1);
        QCOMPARE(device->calls.start, 1);
        // The device has to be started at the same rate the hub reports, or the timing of its
        // samples would not match.
        QCOMPARE(device->calls.lastStartRate, int(rate));
        // Montage channel i takes its signal from input i, so the names stand in the order of the
        // device's channels.
        for (int i = 0; i < montage.size(); ++i)
            QCOMPARE(hub.montageChannel(i).g1, i);
        // The second channel of this belt is "Omega", not an ECG lead, and has a scale of its own.
        if (name.startsWith("Kavrolinth-2"))
            QCOMPARE(hub.getChannelScale(1), 0.05);
    }

    void fallsBackToTheLargestMode()
    {
        TestVorbexCore hub;
        hub.addFakeDevice("ZV-X (0001)", names(8));
        DeviceInfo info = hub.foundInfo("ZV-X (0001)");
        // Neither mode has the preferred four channels. The one with the most channels is taken,
        // eight at 125 Hz, and not the faster one with two.
        info.channelModes = {{2, 500.0f}, {8, 125.0f}};
        info.preferredChannelCount = 4;
        QVERIFY(hub.startDevice(info));
        QCOMPARE(hub.getCurrentDeviceFrequency(), 125.0f);
        QCOMPARE(hub.getCurrentMontageChannelNames(), DeviceFamilies::ZV_ChanNames8());
        // The fallback decides the rate and the montage only; the channel count keeps the
        // preferred 4.
        QCOMPARE(hub.currentChannelCount, 4);
    }

    // A refused start must leave the name free, or that device could never
    // be started again.
    void refusedStartLeavesTheNameFree_data()
    {
        QTest::addColumn<bool>("withModes");
        QTest::addColumn<bool>("withObject");
        QTest::addColumn<QStringList>("montage");

        // The two rows fail at different depths. Without modes no montage is built; without a
        // device object the montage O1, O2 is already in place when the start is refused, and it
        // stays.
        QTest::newRow("no channel modes") << false << true << QStringList();
        QTest::newRow("no device object") << true << false << QStringList{"O1", "O2"};
    }

    void refusedStartLeavesTheNameFree()
    {
        QFETCH(bool, withModes);
        QFETCH(bool, withObject);
        QFETCH(QStringList, montage);

        TestVorbexCore hub;
        // A device is already running, which shows that even a start that is then refused has
        // stopped the previous one.
        FakeDevice *running = hub.addFakeDevice("ZV-2 (0009)", {"O1", "O2"});
        QVERIFY(hub.startDevice(hub.foundInfo(running->name())));
        DeviceInfo info;
        info.name = QStringLiteral("ZV-2 (0001)");
        info.model = QStringLiteral("FakeDevice");
        info.preferredChannelCount = info.channelCount = 2;
        if (withModes)
            info.channelModes.insert(2, 500.0f);
        if (withObject)
            hub.addFakeDevice(info.name, {"O1", "O2"});

        HubSignalLog log(&hub);
        QVERIFY(!hub.startDevice(info));
        QCOMPARE(log.entries.mid(0, 2), QStringList({"deviceStopped", "deviceStarting"}));
        QCOMPARE(hub.currentDevice(), nullptr);
        // The name of the device being connected is kept to turn down a second start of the same
        // one, so it has to be cleared on every refusal.
        QVERIFY(hub.connectingDeviceName.isEmpty());
        QCOMPARE(hub.getCurrentMontageChannelNames(), montage);
        QCOMPARE(running->calls.stop, 1);

        log.take();
        // The second attempt is refused too, but only after deviceStarting. If the name were still
        // taken, it would be turned away without any signal.
        QVERIFY(!hub.startDevice(info));
        QCOMPARE(log.count("deviceStarting"), 1);
    }

    void startingTheRunningDeviceAgainIsRefused()
    {
        TestVorbexCore hub;
        FakeDevice *device = hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        const DeviceInfo info = hub.foundInfo(device->name());
        QVERIFY(hub.startDevice(info));
        HubSignalLog log(&hub);
        // The refusal comes before anything is touched: no signal is sent, and the device is
        // neither stopped nor opened again.
        QVERIFY(!hub.startDevice(info));
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(hub.currentDevice(), device);
        QCOMPARE(device->calls.open, 1);
        QCOMPARE(device->calls.stop, 0);
    }

    void virtualStartSignalOrder()
    {
        GeneratorSettings generator(QStringLiteral("O1,T3,Fp1"), 125);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&generator.settings);
        hub.startDeviceSearch();
        HubSignalLog log(&hub);

        QVERIFY(hub.startDevice(hub.foundInfo("GeneratorDevice")));
        // The order is what listeners rely on: the buffers are rebuilt before the start is
        // announced. A battery level of -1 means that the generator has none to report.
        QCOMPARE(log.take(), QStringList({"deviceStarting", "dataRecreated", "deviceSearchFinished", "deviceStarted",
                                          "deviceStartedInfo(GeneratorDevice,-1)", "deviceBatteryLevelUpdated(-1)"}));
        QCOMPARE(hub.getCurrentDeviceFrequency(), 125.0f);
        QCOMPARE(hub.getCurrentMontageChannelNames(), QStringList({"O1", "T3", "Fp1"}));
        QCOMPARE(hub.currentChannelCount, 3);
        QCOMPARE(hub.currentDevice(), hub.generator);
        QCOMPARE(hub.currentDeviceInfo().battery, -1);

        // A Bluetooth start replaces it.
        FakeDevice *device = hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        // Drops the deviceFound entry that adding the fake device has just caused.
        log.take();
        QVERIFY(hub.startDevice(hub.foundInfo(device->name())));
        QCOMPARE(log.take().mid(0, 2), QStringList({"deviceStopped", "deviceStarting"}));
        QCOMPARE(hub.currentDevice(), device);
    }

    // The generator's blocks run through the montage and the chains; after a
    // stop, a block it still delivers is not taken.
    void generatorBlocksReachThePipeline()
    {
        // Created before the hub and the generator, so that the generator's timing is driven by
        // advance() and not by real time.
        FakeClock clock;
        GeneratorSettings generator(QStringLiteral("O1,T3,Fp1"), 125);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&generator.settings);
        hub.startDeviceSearch();
        QVERIFY(hub.startDevice(hub.foundInfo("GeneratorDevice")));
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);

        // The first call only sets the starting point. One second later the second call owes 1000
        // ms at 125 Hz, which is 125 samples per channel and a single block.
        hub.generator->onDataTimer();
        clock.advance(1000);
        hub.generator->onDataTimer();
        // Blocks reach the hub through a queued connection, so nothing has arrived before this
        // line.
        kavtest::deliverQueued();
        QVERIFY(hub.isDeviceStarted());
        QCOMPARE(data.count(), 1);
        const auto block = data[0][0].value<QList<QList<float>>>();
        QCOMPARE(block.size(), 3);
        QCOMPARE(block[2].size(), 125);
        QCOMPARE(hub.getFilteredData()[0].size(), 125);

        hub.stopDevice();
        QVERIFY(!hub.isDeviceStarted());
        clock.advance(1000);
        // The generator object lives on after the stop, so its slot can still be called. The count
        // below stays at 1 because the hub no longer takes its blocks.
        hub.generator->onDataTimer();
        kavtest::deliverQueued();
        QCOMPARE(data.count(), 1);
    }

    void stopDevice()
    {
        TestVorbexCore hub;
        HubSignalLog log(&hub);
        // Stopping with no device running is allowed and stays silent.
        hub.stopDevice();
        QVERIFY(log.entries.isEmpty());

        FakeDevice *device = hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        QVERIFY(hub.startDevice(hub.foundInfo(device->name())));
        log.take();
        hub.stopDevice();
        QCOMPARE(log.entries, QStringList{"deviceStopped"});
        QCOMPARE(device->calls.stop, 1);
        QCOMPARE(device->calls.close, 1);
        QCOMPARE(hub.currentDevice(), nullptr);
        QVERIFY(hub.currentDeviceInfo().name.isEmpty());
        QCOMPARE(hub.getCurrentDeviceFrequency(), 0.0f);
        QVERIFY(hub.getCurrentMontage().isEmpty());
        // The channel count survives the stop, although the rate, the montage and the device
        // description are cleared.
        QCOMPARE(hub.currentChannelCount, 2);
        // The same device may be started again.
        QVERIFY(hub.startDevice(hub.foundInfo(device->name())));
    }

    void deviceSignalsReachTheHub()
    {
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.discoveryAgent = &agent;
        FakeDevice *device = hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        QVERIFY(hub.startDevice(hub.foundInfo(device->name())));
        HubSignalLog log(&hub);

        // The battery report takes effect within the call, whereas the three reports below wait in
        // the queue until they are delivered.
        device->reportBattery(55); // direct
        QCOMPARE(log.take(), QStringList{"deviceBatteryLevelUpdated(55)"});
        QCOMPARE(hub.currentDeviceInfo().battery, 55);

        device->reportImpedances({1.5, 2.5});
        device->reportModel();
        device->setState(AbstractDevice::CONNECTED);
        QVERIFY(log.entries.isEmpty());
        kavtest::deliverQueued();
        // The queued reports come out in the order they were made. The model report gives no new
        // battery value; the stored 55 is announced again.
        QCOMPARE(log.take(),
                 QStringList({"newImpedances", "deviceBatteryLevelUpdated(55)", "deviceStarted"}));
        QCOMPARE(agent.stops, 1);
    }

    void createDevice_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("channelNames");
        QTest::addColumn<float>("rate");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("montage");

        // Without names the channels are called Z0, Z1 and so on, counted from 0.
        QTest::newRow("three channels") << 3 << QStringList() << 250.0f << true << QStringList{"Z0", "Z1", "Z2"};
        QTest::newRow("more channels than a description's default")
            << 12 << QStringList() << 1000.0f << true << names(12, QStringLiteral("Z"));
        // The 0 is not used in this row: a list of names selects the other overload, and the
        // number of channels is the length of the list.
        QTest::newRow("named channels") << 0 << QStringList{"A", "B"} << 100.0f << true << QStringList{"A", "B"};
        QTest::newRow("no channels") << 0 << QStringList() << 250.0f << false << QStringList();
        // Either fault is enough for a refusal, and the montage then stays empty.
        QTest::newRow("negative rate") << 3 << QStringList() << -1.0f << false << QStringList();
        QTest::newRow("names, negative rate") << 0 << QStringList{"A"} << -1.0f << false << QStringList();
    }

    void createDevice()
    {
        QFETCH(int, channels);
        QFETCH(QStringList, channelNames);
        QFETCH(float, rate);
        QFETCH(bool, accepted);
        QFETCH(QStringList, montage);

        TestVorbexCore hub;
        const bool result =
            channelNames.isEmpty() ? hub.createDevice(channels, rate) : hub.createDevice(channelNames, rate);
        QCOMPARE(result, accepted);
        QCOMPARE(hub.getCurrentMontageChannelNames(), montage);
        QCOMPARE(hub.currentDevice(), nullptr); // a nameless description has no device object
        if (!accepted)
            return;
        // Every channel is in use, not the default eight of a description.
        QCOMPARE(hub.currentChannelCount, int(montage.size()));
        QCOMPARE(hub.getCurrentDeviceFrequency(), rate);
        // Two samples for each channel. With twelve channels the result has to hold twelve rows,
        // so a hub still limited to eight would fail here.
        Block packet(montage.size(), QList<float>{1.0f, 2.0f});
        QCOMPARE(hub.addDataChannelWise(packet).data.size(), montage.size());
    }

    void startBySerialNumberIsRefused()
    {
        TestVorbexCore hub;
        hub.addFakeDevice("ZV-2 (0001)", {"O1", "O2"});
        // Refused even though a device with this number in its name is listed; nothing is started.
        QVERIFY(!hub.startDeviceBySerialNumber("0001"));
        QCOMPARE(hub.currentDevice(), nullptr);
    }
};

// Queued signals and deferred deletion need an application object, which this macro creates
// without requiring a display.
QTEST_GUILESS_MAIN(tst_VorbexCore)
#include "tst_VorbexCore.moc"
