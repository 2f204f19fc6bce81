#pragma once

#include "FakeClock.h"
#include "GeneratorVirtualDevice.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "VirtualDevicesSettings.h"

// The hub with the signal generator running on the given channels (names
// separated by commas) at the given rate, its first two blocks delivered: a
// started device as the live view's editors find it.
struct GeneratorHub
{
    FakeClock clock;
    VirtualDevicesSettings settings;
    TestVorbexCore hub;

    bool start(const QString &channels, int rate = 250)
    {
        settings.setIsEnabled(true);
        settings.setGeneratorChannelNames(channels);
        settings.setGeneratorSamplingRate(rate);
        hub.setVirtualDeviceSettings(&settings);
        hub.startDeviceSearch();
        if (!hub.startDevice(hub.foundInfo(GeneratorVirtualDevice::deviceName)))
            return false;
        hub.generator->onDataTimer();
        clock.advance(1000);
        hub.generator->onDataTimer();
        kavtest::deliverQueued();
        return hub.isDeviceStarted();
    }
};
