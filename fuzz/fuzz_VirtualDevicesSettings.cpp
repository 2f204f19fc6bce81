// "VirtualDevices.xml": the virtual devices' settings read from any bytes.
// Every value read is one the settings can hold (an enumeration only the
// values it names), and what was read writes back out and reads back the same.
#include "FuzzSupport.h"
#include "VirtualDevicesSettings.h"

#include <QMetaEnum>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".xml"));
    static VirtualDevicesSettings settings(path, false);
    static VirtualDevicesSettings again;
    settings.loadDefaults();
    settings.reload();
    const QMetaEnum types = QMetaEnum::fromType<GeneratorVirtualDevice::GeneratorType>();
    FuzzSupport::require(types.valueToKey(int(settings.getSignalType())) != nullptr,
                         "the waveform is one the generator knows");

    FuzzSupport::requireXmlReadsBack(settings, again);
    FuzzSupport::inputDone();
    return 0;
}
