// EDF, EDF+, BDF and BDF+ files: header, signal headers, annotation lists and
// the samples, read the way a user's recording is opened.
#include "EDFReader.h"
#include "FuzzSupport.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".edf"));
    {
        EDFReader reader(path);
        if (reader.open()) {
            reader.getAnnotations();
            reader.infoFull();
            const int channels = reader.channelAmount();
            // A little from the start and from the end of every signal, and
            // one step past the last channel.
            for (int c = 0; c <= channels && c < 8; ++c) {
                reader.getChannelData(uint(c), 0, 16);
                reader.getChannelDataFloat(uint(c), reader.lengthSamples() - 8, 16);
            }
            QList<double> all(qsizetype(channels) * 4);
            reader.getBuffData(0, 4, all.data());
            reader.close();
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
