// The headband's data notifications: any bytes, any sizes, both layouts and
// every channel count the driver may give the decoder. The first byte picks
// the decoder; then each notification is a length byte and that many bytes
// (cut short at the end of the input).
#include "DravisoneDataGrabber.h"
#include "FuzzSupport.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int channels = data[0] % 10; // 0..9: the driver's 1, 2, 4, 6, 8 and the rest
    const enumDravisoneFrameFormat format = (data[0] & 0x80) ? FrameFormat6x3 : FrameFormatDefault;
    {
        DravisoneDataGrabber grabber(channels, format);
        size_t at = 1;
        while (at < size) {
            const size_t length = qMin<size_t>(data[at], size - at - 1);
            ++at;
            const QByteArray notification(reinterpret_cast<const char *>(data + at), qsizetype(length));
            at += length;
            int lossFlag = 0;
            const QList<QList<float>> block = grabber.addData(notification, &lossFlag);
            // Every channel of a block has the same number of samples.
            for (const QList<float> &channel : block) {
                if (channel.size() != block.first().size())
                    abort();
            }
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
