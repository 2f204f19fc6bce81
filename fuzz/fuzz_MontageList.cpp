// Montage XML files ("<Montage frequency=...><Channel .../></Montage>"): what
// was read writes back out, and what was written reads back the same.
#include "FuzzSupport.h"
#include "MontageList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".xml"));
    {
        MontageList list(path);
        const QString copy = FuzzSupport::scratchPath(QStringLiteral("montage.xml"));
        if (list.saveAs(copy)) {
            MontageList again(copy);
            FuzzSupport::require(again.saveAsString() == list.saveAsString(),
                                 "a saved montage reads back the same");
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
