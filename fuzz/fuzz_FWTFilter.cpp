// ".flt" filter-bank files, loaded and then used for a short transform,
// since a tap count or offset that loads can still be out of reach there.
#include "FWT.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".flt"));
    {
        std::vector<double> signal(64);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = double(i % 7) - 3.0;
        FWT fwt;
        if (fwt.initTransform(path, std::move(signal))) {
            const int levels = 3;
            fwt.levelLengths(levels, fwt.length());
            fwt.forward(levels);
            fwt.inverse(levels);
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
