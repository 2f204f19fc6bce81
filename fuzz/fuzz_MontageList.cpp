// Montage XML files ("<Montage frequency=...><Channel .../></Montage>").
#include "FuzzSupport.h"
#include "MontageList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".xml"));
    {
        MontageList list(path);
        // What was read must write back out.
        list.saveAsString();
    }
    FuzzSupport::inputDone();
    return 0;
}
