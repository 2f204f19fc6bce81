// Settings files, read into a class with a property of every value type the
// files know. Each input is read as the XML form and as the JSON form: the
// wrong parser gives up at once, so both forms share one corpus.
#include "FuzzSupport.h"
#include "SettingsFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".settings"));
    // Describing the class's properties costs far more than reading a file:
    // the two objects live across inputs and go back to their defaults first.
    static SettingsFixture xml(path, false, nullptr, VXSettings::XML);
    static SettingsFixture json(path, false, nullptr, VXSettings::JSON);
    for (SettingsFixture *settings : {&xml, &json}) {
        settings->loadDefaults();
        settings->reload();
        // What was read must write back out.
        settings->saveToString();
        settings->saveToJson();
    }
    FuzzSupport::inputDone();
    return 0;
}
