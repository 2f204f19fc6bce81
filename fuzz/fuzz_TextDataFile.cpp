// Text data files (".tdf"): the header line, the channel names and the rows.
#include "FuzzSupport.h"
#include "TextDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".tdf"));
    {
        TextDataFile file(path);
        if (file.openForRead()) {
            // The row count comes from the header and may be far from the
            // rows there are.
            const int rows = file.sampleCount();
            file.readChannelWise(0, rows, 0.5);
            file.readChannelWise(rows > 4 ? rows - 4 : 0, rows);
            if (!file.channels().isEmpty())
                file.readChannel(file.channels().constLast(), 0, rows);
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
