// The process list as the Windows tool prints it ("tasklist /NH /FO CSV"):
// one quoted, comma-separated line per process.
#include "FuzzSupport.h"
#include "TasklistParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &name : TasklistParser::imageNames(output)) {
        FuzzSupport::require(name.contains(QLatin1Char('.')), "an image name has a '.'");
        FuzzSupport::require(name == name.trimmed(), "an image name is trimmed");
    }
    FuzzSupport::inputDone();
    return 0;
}
