// The key-value XML files ("<items><item><key/><value/></item></items>"):
// what was read saves, and the saved file reads back the same pairs (values
// trimmed, as the file keeps them).
#include "FuzzSupport.h"
#include "KeyValueFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".xml"));
    {
        KeyValueFile file(path, true, false);
        for (const QString &key : file.keys())
            file.getValueCaseInsensitive(key);
        const QString copy = FuzzSupport::scratchPath(QStringLiteral("pairs.xml"));
        if (file.saveAs(copy)) {
            KeyValueFile again(copy, true, false);
            FuzzSupport::require(again.keys() == file.keys(), "a saved file reads back its keys");
            for (const QString &key : file.keys())
                FuzzSupport::require(again.getValue(key) == file.getValue(key).trimmed(),
                                     "a saved file reads back its values");
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
