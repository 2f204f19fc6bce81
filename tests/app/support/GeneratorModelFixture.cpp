/*
 * Builds an application model on a temporary data folder and drives its generator device by hand.
 * The constructor redirects static members (settings path, discovery factory, timer intervals) and
 * the destructor puts them back. In between, makeModel() seeds the settings and makes the model,
 * startGenerator() starts the device the model found, and feed() ticks it. Because the redirected
 * members are static, two fixtures alive at once would overwrite each other's values.
 */
#include "GeneratorModelFixture.h"

#include "BaseDravisoneSettings.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "FakeClock.h"
#include "FakeDiscoveryAgent.h"
#include "GeneratorVirtualDevice.h"
#include "TestSupport.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThreadPool>

namespace kavtest {

namespace {
// One day, 86,400,000 ms, which still fits in an int.
constexpr int kNever = 24 * 3600 * 1000;
}

GeneratorModelFixture::GeneratorModelFixture()
    : m_dir(std::make_unique<QTemporaryDir>())
{
    BaseDravisoneSettings::SettingsFilePath = m_dir->filePath(QStringLiteral("Settings.xml"));
    DravisoneModel::discoveryAgentFactory = [] {
        auto *agent = new FakeDiscoveryAgent;
        agent->adapter = DeviceDiscoveryAgent::NoAdapter;
        return agent;
    };
    DravisoneModel::HeartRateIntervalMs = kNever;
    DravisoneModel::FavoriteCountdownIntervalMs = kNever;
    GeneratorVirtualDevice::resetSharedState();
}

GeneratorModelFixture::~GeneratorModelFixture()
{
    // Pool jobs end first and then what they queued is delivered, both while the path and factory
    // are still the test's.
    QThreadPool::globalInstance()->waitForDone();
    deliverQueued();
    DravisoneModel::discoveryAgentFactory = {};
    DravisoneModel::HeartRateIntervalMs = 2000;
    DravisoneModel::FavoriteCountdownIntervalMs = 1000;
    BaseDravisoneSettings::SettingsFilePath.clear();
}

bool GeneratorModelFixture::isValid() const
{
    return m_dir->isValid();
}

QString GeneratorModelFixture::dataFolder() const
{
    return m_dir->path() + QStringLiteral("/");
}

void GeneratorModelFixture::seedSettings(const std::function<void(DravisoneSettings &)> &edit)
{
    DravisoneSettings settings;
    settings.reload();
    settings.setDeviceDebug(true);
    VirtualDevicesSettings *v = settings.virtualDevicesSettings();
    v->setIsEnabled(true);
    v->setSignalType(GeneratorVirtualDevice::ECG);
    v->setGeneratorECGbpm(60);
    v->setGeneratorSamplingRate(250);
    v->setGeneratorChannelNames(QStringLiteral("ECG"));
    // Runs after the defaults, so that it can override them, and before the saves, so that its
    // changes are written too.
    if (edit)
        edit(settings);
    // Each setter saves on the settings writer: without waiting for it, a
    // program started next (or a model made at once) could read the files
    // before they are written, and find no generator.
    settings.save();
    v->save();
}

QString GeneratorModelFixture::seedProgramHome(const QTemporaryDir &home, QProcessEnvironment *environment)
{
    const QString data = home.filePath(QStringLiteral("Documents/Stelmarquin/Kavrolinth/"));
    if (!QDir().mkpath(data))
        return QString();
    // seedSettings() writes to whatever the static path names, so the path is lent to the
    // program's folder for that call only.
    const QString savedSettingsPath = BaseDravisoneSettings::SettingsFilePath;
    BaseDravisoneSettings::SettingsFilePath = data + QStringLiteral("Settings.xml");
    seedSettings([](DravisoneSettings &s) {
        s.setLanguage(BaseDravisoneSettings::en_US);
        s.setUpdateServer(QString());
    });
    BaseDravisoneSettings::SettingsFilePath = savedSettingsPath;
    *environment = QProcessEnvironment::systemEnvironment();
    // These go into a copy of the environment, so the test's own process keeps its HOME.
    environment->insert(QStringLiteral("HOME"), home.path());
    environment->insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.filePath(QStringLiteral("Documents")));
    environment->insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return data;
}

std::unique_ptr<DravisoneModel> GeneratorModelFixture::makeModel(
    const std::function<void(DravisoneSettings &)> &edit)
{
    seedSettings(edit);
    auto model = std::make_unique<DravisoneModel>(dataFolder());
    deliverQueued();
    return model;
}

GeneratorVirtualDevice *GeneratorModelFixture::startGenerator(DravisoneModel &model)
{
    VorbexCore *hub = model.core();
    for (const DeviceInfo &info : hub->getFoundDevices()) {
        if (info.name != GeneratorVirtualDevice::deviceName)
            continue;
        // Only the first device of that name is tried: if it fails to start, the search ends with
        // null.
        if (!hub->startDevice(info))
            return nullptr;
        deliverQueued();
        return qobject_cast<GeneratorVirtualDevice *>(hub->currentDevice());
    }
    return nullptr;
}

void GeneratorModelFixture::feed(FakeClock &clock, GeneratorVirtualDevice *generator, int seconds)
{
    // Ten ticks of 100 ms make a second, so 3 seconds are 30 ticks. The clock moves before each
    // tick, so that the generator finds time gone by.
    for (int i = 0; i < seconds * 10; ++i) {
        clock.advance(100);
        generator->onDataTimer();
    }
    deliverQueued();
}

} // namespace kavtest
