// Arbitrary bytes as a zip archive of records to import: listing them with
// either code page, and extracting what is listed, never places a file
// outside the target folder; the path guard alone, given the bytes as one
// entry name, never lets a name lead out either.
#include "FuzzSupport.h"
#include "ZipImport.h"
#include "ZipPathGuard.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>

namespace {

QString target()
{
    static const QString folder = [] {
        const QString path = FuzzSupport::scratchPath(QStringLiteral("target"));
        QDir().mkpath(path);
        return QFileInfo(path).canonicalFilePath();
    }();
    return folder;
}

bool inTarget(const QString &path)
{
    return path.startsWith(target() + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QString path;
        QString reason;
        if (ZipPathGuard::resolve(target(), QString::fromUtf8(bytes), &path, &reason))
            FuzzSupport::require(inTarget(path), "a name the guard lets through stays inside the target");
    }
    QBuffer buffer;
    buffer.setData(bytes);
    ZipImport import;
    QString error;
    if (import.open(&buffer, &error)) {
        for (const char *codec : {"IBM866", "UTF-8"}) {
            import.setCodec(codec);
            import.list(target() + QLatin1Char('/'));
            qint64 declared = 0;
            for (const ZipImport::Entry &entry : import.entries()) {
                FuzzSupport::require(entry.path.isEmpty() || inTarget(entry.path),
                                     "every listed entry is written inside the target");
                FuzzSupport::require(entry.key.isEmpty() || import.importSuffixes.contains(entry.key),
                                     "every listed entry's record is listed");
                if (!entry.key.isEmpty())
                    declared += entry.size;
            }
            // Extraction only for small archives: the declared sizes decide
            // how much is written.
            if (declared < 1024 * 1024) {
                ZipImport::Report report;
                import.extract(&report);
                for (const ZipImport::Entry &entry : import.entries())
                    FuzzSupport::require(entry.path.isEmpty() || inTarget(entry.path), "extracted inside the target");
            }
        }
        import.close();
        // Nothing was written outside: the scratch folder holds the target only.
        QDir scratch(QFileInfo(target()).path());
        for (const QString &name : scratch.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (name != QLatin1String("target") && !name.startsWith(QLatin1String("input")))
                FuzzSupport::require(false, "nothing is written beside the target folder");
        }
        QDir(target()).removeRecursively();
        QDir().mkpath(target());
    }
    FuzzSupport::inputDone();
    return 0;
}
