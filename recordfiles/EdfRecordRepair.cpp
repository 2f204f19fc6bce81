/*
 * Turns the EDF layer's in-place repair of the record count into a Result for each file, and a
 * console line for each one repaired or failed. The folder scan gathers its paths first, then
 * passes them one at a time through the single-file repair and keeps what did not come back
 * Intact. No state outlives a call.
 */
#include "EdfRecordRepair.h"

#include "EdfFileLayer.h"
#include "FolderWalk.h"
#include "GlobalConsole.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSet>

#include <functional>
#include <memory>

namespace {

void report(const QString &text)
{
    qDebug().noquote() << text;
    GlobalConsole::writeItem(text);
}

} // namespace

EdfRecordRepair::Result EdfRecordRepair::repairRecord(const QString &path)
{
    Result result;
    result.path = path;
    auto repair = std::make_unique<edf_repair_struct>();
    const int code = edf_repair_record_count(QFile::encodeName(path).constData(), repair.get());
    // Copied before the code is looked at, so a skipped or failed result also carries what the
    // layer filled in.
    result.declaredRecords = repair->declared_records;
    result.completeRecords = repair->complete_records;
    result.bytesCut = repair->bytes_cut;
    // Tested ahead of the general error branch, which would otherwise announce a file in use as
    // one that cannot be repaired.
    if (code == EDF_ERR_ALREADY_OPEN) {
        result.outcome = Outcome::Skipped;
        result.reason = QCoreApplication::translate("EdfRecordRepair", "the file is open");
        return result;
    }
    if (code != 0) {
        result.outcome = Outcome::Failed;
        // The layer's own text wins, then the open error; any other code is shown as its number,
        // so -7 would read "error -7".
        result.reason = repair->error_text[0] != 0 ? QString::fromUtf8(repair->error_text)
                        : code == EDF_ERR_CANNOT_OPEN ? QCoreApplication::translate("EdfRecordRepair", "the file cannot be opened for writing")
                                                      : QCoreApplication::translate("EdfRecordRepair", "error %1").arg(code);
        report(QStringLiteral("EDF record \"%1\" was left unfinished and cannot be repaired: %2")
                   .arg(path, result.reason));
        return result;
    }
    if (!repair->repaired) {
        result.outcome = Outcome::Intact;
        return result;
    }
    result.outcome = Outcome::Repaired;
    // With -1 declared, 120 complete records and 300 bytes cut, the entry says "no count", "its
    // 120 complete data records" and "300 bytes".
    const QString before = result.declaredRecords < 0 ? QStringLiteral("no count")
                                                      : QStringLiteral("a count of %1").arg(result.declaredRecords);
    QString text = QStringLiteral("EDF record \"%1\" was left unfinished (its header gave %2): "
                                  "repaired to its %3 complete data records")
                       .arg(path, before)
                       .arg(result.completeRecords);
    if (result.bytesCut > 0)
        text += QStringLiteral(", %1 bytes of an incomplete record cut from its end").arg(result.bytesCut);
    report(text);
    return result;
}

QList<EdfRecordRepair::Result> EdfRecordRepair::repairRecordsInFolder(const QString &folder)
{
    // The folders the records tree lists, linked ones included, each real
    // folder once: a record written into a linked folder is as likely to be
    // cut off as any other, and a link back up the tree must not loop.
    QStringList paths;
    // Canonical paths of the files taken so far, shared by all levels of the recursion.
    QSet<QString> seen;
    const std::function<void(FolderWalk &, const QString &, int)> collect = [&](FolderWalk &walk,
                                                                                const QString &path, int depth) {
        // QDir matches name filters without regard to case, so "A.EDF" is found too, and "*.bdf"
        // covers ".raw.bdf".
        const QFileInfoList files = QDir(path).entryInfoList({QStringLiteral("*.edf"), QStringLiteral("*.bdf")},
                                                             QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files) {
            // A link to a FIFO or a device passes the filter; it holds no
            // record a writer left. A record linked twice is mended once.
            const QString canonical = file.canonicalFilePath();
            // The canonical path is empty for a link whose target is gone.
            if (file.isFile() && !canonical.isEmpty() && !seen.contains(canonical)) {
                seen.insert(canonical);
                // The path as found in the tree is kept, so results and console entries name the
                // link, not its target.
                paths.append(file.filePath());
            }
        }
        for (const QString &name : walk.subFolders(path, depth))
            collect(walk, path + QLatin1Char('/') + name, depth + 1);
    };
    const QString root = QDir::cleanPath(folder);
    FolderWalk walk(root);
    collect(walk, root, 0);
    paths.sort();
    QList<Result> results;
    for (const QString &path : std::as_const(paths)) {
        Result result = repairRecord(path);
        // An empty list therefore means that nothing needed attention, or that no record was
        // found.
        if (result.outcome != Outcome::Intact)
            results.append(std::move(result));
    }
    return results;
}
