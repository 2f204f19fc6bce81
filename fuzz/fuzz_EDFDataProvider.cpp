// A record opened by the record data provider: every channel and marker read,
// then a filtered copy made with filter settings taken from the input's last
// byte, read whole, and dropped again.
#include "EDFDataProvider.h"
#include "EDFReaderDepo.h"
#include "FuzzSupport.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".edf"));
    {
        EDFDataProvider provider(path);
        if (provider.isValid()) {
            const int samples = provider.getDurationSamples();
            auto readAll = [&] {
                for (int c = 0; c < provider.getChannelCount(); ++c) {
                    const QList<float> channel = provider.getSingleChannelDataSamples(uint(c), 0, -1);
                    FuzzSupport::require(channel.size() == samples, "a whole channel has the record's length");
                }
            };
            readAll();
            provider.getMarkers();
            provider.getDataSeconds(0.5, 1.5);
            provider.getChannelNames();
            provider.getPrefilters();

            // High-pass, low-pass and notch each on or off, and a gain.
            const uint8_t knobs = size > 0 ? data[size - 1] : 0;
            const double highPass = (knobs & 1) ? 0.5 : 0.0;
            const double lowPass = (knobs & 2) ? 40.0 : 0.0;
            const double notch = (knobs & 4) ? 50.0 : 0.0;
            const double gain = (knobs & 8) ? -2.0 : 1.0;
            if (provider.applyFilters(highPass, lowPass, notch, gain))
                readAll();
            provider.applyFilters(0, 0, 0, 1);
            FuzzSupport::require(!QFile::exists(path + QStringLiteral(".temp.edf")),
                                 "no copy is left once the filters are off");
        }
    }
    FuzzSupport::require(EDFReaderDepo::Instance()->openedFiles().isEmpty(),
                         "every reader is handed back");
    FuzzSupport::inputDone();
    return 0;
}
