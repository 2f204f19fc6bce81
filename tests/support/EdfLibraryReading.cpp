/*
 * Runs the edfcheck program on a record file and gathers its result from two places: tab-marked
 * lines on its standard output and a file of raw doubles beside the record file.
 */
#include "EdfLibraryReading.h"

#include "TestSupport.h"

#include <QProcess>

#include <cstring>

namespace kavtest {

bool readWithEdfLibrary(const QString &edfcheck, const QString &path, qint64 *records, QList<double> *samples,
                        QString *error, QStringList *annotations)
{
    const QString samplesPath = path + QStringLiteral(".samples");
    QProcess process;
    process.start(edfcheck, {path, samplesPath});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("edfcheck: ") + QString::fromUtf8(process.readAllStandardOutput())
                 + process.errorString();
        return false;
    }
    *records = -1;
    // The count stays -1 when no records line comes.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("records\t"))
            *records = line.mid(8).toLongLong();
        // onset (100 ns) | duration (100 ns) | duration text | text
        if (annotations && line.startsWith("annotation\t")) {
            // The text may itself hold bars, so all from the fourth field on is joined again:
            // "15000000|0||a|b" gives "a|b@1500".
            const QList<QByteArray> fields = line.mid(11).split('|');
            if (fields.size() >= 4)
                *annotations << QString::fromUtf8(fields.mid(3).join('|')) + QLatin1Char('@')
                                    + QString::number(fields.at(0).toLongLong() / 10000);
        }
    }
    const QByteArray bytes = fileContent(samplesPath);
    // Whole doubles only: 20 bytes give 2 samples, and the copy below takes just 16 bytes.
    samples->resize(bytes.size() / qsizetype(sizeof(double)));
    std::memcpy(samples->data(), bytes.constData(), size_t(samples->size()) * sizeof(double));
    return true;
}

} // namespace kavtest
