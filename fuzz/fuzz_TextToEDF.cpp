// Text data files (".tdf") converted to EDF+ and the result back to text: the
// conversions a user starts from the records page.
#include "FuzzSupport.h"
#include "TDFConverter.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString tdf = FuzzSupport::writeTempFile(data, size, QStringLiteral(".tdf"));
    const QString edf = FuzzSupport::scratchPath(QStringLiteral("converted.edf"));
    const QString back = FuzzSupport::scratchPath(QStringLiteral("back.tdf"));
    if (TDFConverter::TDFtoEDF(tdf, edf, 1.0, true)) {
        FuzzSupport::require(TDFConverter::EDFtoTDF(edf, back, true),
                             "a converted record converts back");
        QFile::remove(back);
    }
    QFile::remove(edf);
    FuzzSupport::inputDone();
    return 0;
}
