// A hub recording that never ends, for the crash test: the generator (four
// channels at 250 Hz, stepped by a fake clock) recorded through the hub into
// the EDF+ file named by the first argument, with its unfiltered BDF+ beside
// it. Once the EDF's header on disk counts the number of records given as the
// second argument it prints "records <n>" and goes on recording, a second of
// signal every 20 ms, until it is killed.
#include "FakeClock.h"
#include "GeneratorVirtualDevice.h"
#include "TestVorbexCore.h"
#include "VirtualDevicesSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

// The record count the header on disk declares, -1 while there is none.
int recordsOnDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(236))
        return -1;
    bool ok = false;
    const int records = file.read(8).trimmed().toInt(&ok);
    return ok ? records : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int wanted = std::atoi(argv[2]);
    // The hub's debug lines would only slow the records down.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    FakeClock clock;
    VirtualDevicesSettings settings;
    settings.setIsEnabled(true);
    settings.setGeneratorChannelNames(QStringLiteral("O1,O2,C3,C4"));
    settings.setGeneratorSamplingRate(250);
    TestVorbexCore hub;
    hub.setVirtualDeviceSettings(&settings);
    hub.startDeviceSearch();
    if (!hub.startDevice(hub.foundInfo(GeneratorVirtualDevice::deviceName)))
        return 1;
    hub.generator->onDataTimer();
    hub.enableRecordRawEDF(true);
    if (hub.startRecord(path, true) != path)
        return 1;

    bool reported = false;
    for (;;) {
        clock.advance(1000);
        hub.generator->onDataTimer();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (!reported) {
            const int records = recordsOnDisk(path);
            if (records >= wanted) {
                std::printf("records %d\n", records);
                std::fflush(stdout);
                reported = true;
            }
        } else {
            QThread::msleep(20);
        }
    }
}
