// The belt family's notifications: any bytes into every decoder. The first
// byte picks the decoder and its layout, the rest is one packet.
#include "FuzzSupport.h"
#include "QuillotarDevice.h"

#include <QByteArray>

#include <cstdlib>

namespace {
// Every channel or stream of a block has the same number of samples.
void checkBlock(const QList<QList<float>> &block)
{
    for (const QList<float> &channel : block) {
        if (channel.size() != block.first().size())
            abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const QByteArray packet(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool gyro = pick & 0x80;
    switch (pick % 8) {
    case 0: {
        // The layouts the driver uses: 1, 16 and 21 channels with their references.
        static const int channels[] = {1, 16, 21, 21, 3};
        static const int refA1[] = {15, 15, 16, 17, -1};
        static const int refA2[] = {15, 15, 17, 1, -1};
        const int layout = (pick >> 3) % 5;
        const QList<double> gains{2.0, 0.5, -1.0};
        const QList<double> offsets{100.0, -3.0};
        checkBlock(QuillotarDevice::ParseData(packet, channels[layout], refA1[layout],
                                              refA2[layout], gains, offsets));
        break;
    }
    case 1: checkBlock(QuillotarDevice::ParseData16to1(packet)); break;
    case 2: checkBlock(QuillotarDevice::ParseEMGData(packet)); break;
    case 3: checkBlock(QuillotarDevice::ParseECGData(packet)); break;
    case 4: checkBlock(QuillotarDevice::ParseEEMGData(packet)); break;
    case 5: checkBlock(QuillotarDevice::ParseEEMG_XYZData(packet, nullptr, gyro, 8.0, 1.0)); break;
    case 6: {
        const auto [envelope, motion] =
            QuillotarDevice::ParseEEMG_XYZData_Separate(packet, nullptr, gyro, 2.0, 1.0);
        checkBlock(envelope);
        checkBlock(motion);
        break;
    }
    default:
        checkBlock(QuillotarDevice::ParseXYZData(packet, nullptr, gyro, (pick >> 3) & 1, 16.0, 1.0));
        break;
    }
    FuzzSupport::inputDone();
    return 0;
}
