// The key-value XML files ("<items><item><key/><value/></item></items>").
#include "FuzzSupport.h"
#include "KeyValueFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".xml"));
    {
        KeyValueFile file(path, true, false);
        for (const QString &key : file.keys())
            file.getValueCaseInsensitive(key);
    }
    FuzzSupport::inputDone();
    return 0;
}
