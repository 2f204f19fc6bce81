#pragma once

#include <QString>

#include <functional>
#include <memory>

class DravisoneModel;
class DravisoneSettings;
class FakeClock;
class GeneratorVirtualDevice;
class QProcessEnvironment;
class QTemporaryDir;

namespace kavtest {

// A temporary data folder for an application model whose only device is the
// signal generator (one ECG channel at 250 Hz, 60 beats per minute): no
// Bluetooth adapter, and the model's heart-rate and countdown timers too slow
// to fire during a test. Everything it changes is put back when it goes.
//
//     kavtest::GeneratorModelFixture fixture;
//     auto model = fixture.makeModel();
//     GeneratorVirtualDevice *generator = fixture.startGenerator(*model);
class GeneratorModelFixture
{
public:
    GeneratorModelFixture();
    ~GeneratorModelFixture();
    GeneratorModelFixture(const GeneratorModelFixture &) = delete;
    GeneratorModelFixture &operator=(const GeneratorModelFixture &) = delete;

    bool isValid() const;
    // Ends in "/".
    QString dataFolder() const;

    // Writes the settings file BaseDravisoneSettings::SettingsFilePath names
    // (and the virtual devices' beside it) with the generator as the one
    // device, then lets `edit` change more.
    static void seedSettings(const std::function<void(DravisoneSettings &)> &edit = {});
    // The data folder (ending in "/") of the program run with HOME at
    // `home`, made with the program's settings seeded (English, no update
    // server), and the environment that runs it there, offscreen; empty
    // when the folder cannot be made.
    static QString seedProgramHome(const QTemporaryDir &home, QProcessEnvironment *environment);
    // Seeds "Settings.xml" with the generator (seedSettings), then makes the
    // model (which lists the generator at once) and delivers what
    // it queued.
    std::unique_ptr<DravisoneModel> makeModel(const std::function<void(DravisoneSettings &)> &edit = {});
    // Starts the generator the model's search listed; null when it did not
    // start. The hub counts the device as started (isDeviceStarted) from its
    // first samples: advance a FakeClock and call onDataTimer().
    static GeneratorVirtualDevice *startGenerator(DravisoneModel &model);
    // Seconds of generator samples on the test's clock, then what they
    // queued delivered.
    static void feed(FakeClock &clock, GeneratorVirtualDevice *generator, int seconds);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace kavtest
