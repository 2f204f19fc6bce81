// Numeric tables in both file forms: ";"-separated text and "[Binary]".
#include "FuzzSupport.h"
#include "NumericTableCSV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".csv"));
    {
        NumericTableCSV table;
        if (table.load(path)) {
            for (int c = 0; c < table.headerCount(); ++c)
                table.doubleValuesAt(c);
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
