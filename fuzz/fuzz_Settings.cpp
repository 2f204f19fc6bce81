// Settings files, read into a class with a property of every value type the
// files know. Each input is read as the XML form and as the JSON form: the
// wrong parser gives up at once, so both forms share one corpus. What was
// read writes back out, and what was written reads back to the same document.
#include "FuzzSupport.h"
#include "SettingsFixture.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".settings"));
    // Describing the class's properties costs far more than reading a file:
    // the objects live across inputs and go back to their defaults first.
    static SettingsFixture xml(path, false, nullptr, VXSettings::XML);
    static SettingsFixture json(path, false, nullptr, VXSettings::JSON);
    static SettingsFixture again;
    for (SettingsFixture *settings : {&xml, &json}) {
        settings->loadDefaults();
        settings->reload();

        // The XML writer drops characters that XML cannot carry ("\x01"), so
        // a first document may read back into another form ("<item
        // key=\"a\x1e\">" becomes "<a>"); from then on it must stay.
        again.loadDefaults();
        again.loadFromXMLString(settings->saveToString());
        const QString document = again.saveToString();
        again.loadDefaults();
        again.loadFromXMLString(document);
        FuzzSupport::require(again.saveToString() == document, "the XML form reads back the same");

        const QJsonObject object = settings->saveToJson();
        again.loadDefaults();
        again.loadFromJson(object);
        FuzzSupport::require(again.saveToJson() == object, "the JSON form reads back the same");
    }
    FuzzSupport::inputDone();
    return 0;
}
