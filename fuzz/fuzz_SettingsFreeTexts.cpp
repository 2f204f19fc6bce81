// The free texts of a settings file (a record's subject and comment) and
// its other records as the lean readings give them: apart from the rest, as
// the open record reads them, bounded, as the overall table and the RR
// export read their beginning, and bounded with the records alone, as the
// records tree reads them. On any document each gives what the XML reader
// gives for the same element (cut where it is bounded), markup inside a
// record included, or hands the document to the reader; a document type
// each refuses as the reader's own reading does.
#include "FreeTextsFixture.h"
#include "FuzzSupport.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = FuzzSupport::scratchPath(QStringLiteral("free.settings"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    // Cut inside most texts, past the shortest.
    const QString disagreement = FreeTextsFixture::disagreement(path, 3);
    FuzzSupport::require(disagreement.isEmpty(), qPrintable(disagreement));
    FuzzSupport::inputDone();
    return 0;
}
