// Numeric tables in both file forms: ";"-separated text and "[Binary]". What
// was read saves in both forms and reads back: the binary form exactly, the
// text form the same once a table read from text saves it (earlier saves
// round to the columns' cell formats, and a table read from text has the
// default ones).
#include "FuzzSupport.h"
#include "NumericTableCSV.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace {

bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameContent(const NumericTableCSV &a, const NumericTableCSV &b)
{
    if (a.headerCount() != b.headerCount() || a.count() != b.count())
        return false;
    for (int c = 0; c < a.headerCount(); ++c) {
        const QList<double> x = a.doubleValuesAt(c);
        const QList<double> y = b.doubleValuesAt(c);
        if (x.size() != y.size())
            return false;
        for (qsizetype r = 0; r < x.size(); ++r)
            if (!sameNumber(x.at(r), y.at(r)))
                return false;
    }
    return true;
}

// Saves `table` and loads the file into `into`; false when nothing was saved,
// or a file shorter than the "[Binary]" mark, which the reader never takes.
bool saveAndLoad(NumericTableCSV &table, bool asText, NumericTableCSV &into)
{
    const QString copy = FuzzSupport::scratchPath(QStringLiteral("table.csv"));
    if (!table.save(copy, asText) || QFileInfo(copy).size() < 8)
        return false;
    FuzzSupport::require(into.load(copy), "a saved table loads");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".csv"));
    {
        NumericTableCSV table;
        if (table.load(path)) {
            for (int c = 0; c < table.headerCount(); ++c)
                table.doubleValuesAt(c);

            NumericTableCSV binary;
            if (saveAndLoad(table, false, binary))
                FuzzSupport::require(sameContent(table, binary), "the binary form keeps every value");

            NumericTableCSV text;
            NumericTableCSV textAgain;
            NumericTableCSV textThird;
            if (saveAndLoad(table, true, text) && saveAndLoad(text, true, textAgain)
                && saveAndLoad(textAgain, true, textThird))
                FuzzSupport::require(sameContent(textAgain, textThird), "the text form is stable once saved");
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
