// Settings files, read into a class with a property of every value type the
// files know. Each input is read as the XML form and as the JSON form: the
// wrong parser gives up at once, so both forms share one corpus.
#include "FuzzSupport.h"
#include "SettingsFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".settings"));
    for (const VXSettings::VXSettingsFormat format : {VXSettings::XML, VXSettings::JSON}) {
        SettingsFixture settings(path, false, nullptr, format);
        settings.reload();
        // What was read must write back out.
        settings.saveToString();
        settings.saveToJson();
    }
    FuzzSupport::inputDone();
    return 0;
}
