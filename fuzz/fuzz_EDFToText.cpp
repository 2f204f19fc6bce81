// EDF, EDF+, BDF and BDF+ records converted to a text data file (".tdf") and
// the result back to EDF+: the conversions a user starts from the records page.
#include "FuzzSupport.h"
#include "TDFConverter.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString edf = FuzzSupport::writeTempFile(data, size, QStringLiteral(".edf"));
    const QString tdf = FuzzSupport::scratchPath(QStringLiteral("converted.tdf"));
    const QString back = FuzzSupport::scratchPath(QStringLiteral("back.edf"));
    if (TDFConverter::EDFtoTDF(edf, tdf, true)) {
        TDFConverter::TDFtoEDF(tdf, back, 1.0, true);
        QFile::remove(back);
    }
    QFile::remove(tdf);
    FuzzSupport::inputDone();
    return 0;
}
