/*
 * Sets up the process before the first input, then gives the fuzz targets files to work on and
 * checks that abort. The input file's path and the scratch folder are made on first request, kept
 * in file-level variables for later inputs, and cleared away by exit handlers. A failed check or
 * write reports to stderr and aborts, which skips those handlers, so such a run leaves its files
 * behind.
 */
#include "FuzzSupport.h"

#include "GlobalConsole.h"
#include "VXSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

QString tempPath;
std::unique_ptr<QTemporaryDir> scratch;

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A fatal message still has to end the run so the fuzzer reports it.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

void removeTempFile()
{
    if (!tempPath.isEmpty())
        QFile::remove(tempPath);
}

void removeScratch()
{
    scratch.reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quietHandler);
    // Deliberately never deleted: parsers may reach for the instance until exit.
    new QCoreApplication(*argc, *argv);
    return 0;
}

namespace FuzzSupport {

QString writeTempFile(const uint8_t *data, size_t size, const QString &suffix)
{
    if (tempPath.isEmpty()) {
        // Only the first call's suffix shapes the name; later calls reuse this path whatever they
        // pass.
        tempPath = QDir::temp().filePath(
            QStringLiteral("kav-fuzz-%1%2").arg(QCoreApplication::applicationPid()).arg(suffix));
        std::atexit(removeTempFile);
    }
    QFile file(tempPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        fprintf(stderr, "cannot write the temporary input %s\n", qPrintable(tempPath));
        abort();
    }
    // Returning destroys the QFile, which flushes and closes it, so the caller finds the whole
    // input on disk.
    return tempPath;
}

QString scratchPath(const QString &name)
{
    if (!scratch) {
        scratch = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kav-fuzz-XXXXXX")));
        if (!scratch->isValid()) {
            fprintf(stderr, "cannot make a temporary folder\n");
            abort();
        }
        std::atexit(removeScratch);
    }
    return scratch->filePath(name);
}

void require(bool holds, const char *what)
{
    if (holds)
        return;
    fprintf(stderr, "fuzz: property violated: %s\n", what);
    abort();
}

void inputDone()
{
    GlobalConsole::ClearText();
}

void requireXmlReadsBack(VXSettings &settings, VXSettings &scratch)
{
    const QString document = settings.saveToString();
    // Clears what an earlier input left in a reused object; otherwise a value missing from the
    // document could match by chance.
    scratch.loadDefaults();
    scratch.loadFromXMLString(document);
    require(scratch.saveToString() == document, "the file reads back the same");
}

} // namespace FuzzSupport
