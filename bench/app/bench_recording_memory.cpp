// Resident memory of the program while it records: the main window over the
// application model, with the program's fonts and themes, the signal
// generator with 8 ECG channels at 500 Hz, the live view on the device page,
// a recording running. The generator is paced
// by a clock of the benchmark's own, so ten minutes of signal take far less
// than ten minutes; the window is painted once for every second of signal.
// Prints the resident memory after every minute of signal; it must stay flat.
//
//   QT_QPA_PLATFORM=offscreen bench_recording_memory [minutes]   (default 10)
#include "ApplicationStartup.h"
#include "BaseDravisoneSettings.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "GeneratorVirtualDevice.h"
#include "NClock.h"
#include "PageDevice.h"
#include "ProcStatus.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    // Fonts and style sheets as the program has them: the style decides
    // what the toolkit draws and caches for every repaint.
    ApplicationStartup::useApplicationFont();
    ApplicationStartup::registerThemes();
    ApplicationStartup::useAnalysisPanelFont();
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    NClock::setSource([&now] { return now; }, [&now] { return now; });

    QTemporaryDir folder;
    const QString dataFolder = folder.path() + QStringLiteral("/");
    BaseDravisoneSettings::SettingsFilePath = dataFolder + QStringLiteral("Settings.xml");
    {
        DravisoneSettings settings;
        settings.reload();
        settings.setLanguage(BaseDravisoneSettings::en_US);
        // The virtual devices are offered only with device debugging on.
        settings.setDeviceDebug(true);
        VirtualDevicesSettings *generator = settings.virtualDevicesSettings();
        generator->setIsEnabled(true);
        generator->setSignalType(GeneratorVirtualDevice::ECG);
        generator->setGeneratorSamplingRate(500);
        generator->setGeneratorECGbpm(60);
        generator->setGeneratorChannelNames(QStringLiteral("C1,C2,C3,C4,C5,C6,C7,C8"));
    }
    auto *model = new DravisoneModel(dataFolder);
    DravisoneMainWindow window(model, nullptr);
    window.showNormal();
    window.resize(1920, 1080);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    VorbexCore *hub = model->core();
    GeneratorVirtualDevice *generator = nullptr;
    for (const DeviceInfo &info : hub->getFoundDevices()) {
        if (info.name == GeneratorVirtualDevice::deviceName && hub->startDevice(info))
            generator = qobject_cast<GeneratorVirtualDevice *>(hub->currentDevice());
    }
    if (!generator) {
        std::fprintf(stderr, "the generator did not start\n");
        return 1;
    }
    QCoreApplication::processEvents();
    hub->startRecord(QString(), true);

    const long ticksPerMinute = 60 * 1000 / 50;
    const long ticks = long(minutes * ticksPerMinute);
    long lowest = -1;
    long highest = -1;
    QElapsedTimer wall;
    wall.start();
    // The heap in use beside the resident memory: growth of the one without
    // the other is the allocator's or the toolkit's caches, not a container.
    std::printf("%-14s %12s %12s\n", "signal (min)", "VmRSS (MiB)", "heap (MiB)");
    for (long tick = 1; tick <= ticks; ++tick) {
        now += 50;
        generator->onDataTimer();
        QCoreApplication::processEvents();
        if (tick % 20 == 0)
            window.repaint();
        if (tick % ticksPerMinute == 0) {
            const long rss = procStatusKiB("VmRSS");
            // The first minute fills the buffers; growth after it is a leak.
            if (tick > ticksPerMinute) {
                lowest = lowest < 0 ? rss : std::min(lowest, rss);
                highest = std::max(highest, rss);
            }
            const struct mallinfo2 heap = mallinfo2();
            std::printf("%-14.0f %12.1f %12.1f\n", double(tick) / ticksPerMinute, rss / 1024.0,
                        double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
            std::fflush(stdout);
        }
    }
    hub->stopRecord();
    QCoreApplication::processEvents();
    std::printf("after %.0f min of signal (%.1f s of wall time): %.1f MiB resident, %.1f MiB between the "
                "lowest and highest minute after the first (target under 300 MiB, flat)\n",
                minutes, wall.elapsed() / 1000.0, procStatusKiB("VmRSS") / 1024.0, (highest - lowest) / 1024.0);
    NClock::setSource({}, {});
    return 0;
}
