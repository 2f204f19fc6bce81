/*
 * Derives export names from a record's path and keeps an export from overwriting the record or its
 * side files. refuseRecordFile() puts the chosen path to isRecordFile() for each record, and asks
 * ReplacingFile about the target only when none claims it. The comparison goes from file identity
 * to folder to name.
 */
#include "RecordExportNames.h"

#include "AppHelper.h"
#include "ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The side files written beside a record under its base name.
const QStringList &sideSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral(".edf"),     QStringLiteral(".bdf"),    QStringLiteral(".raw.bdf"),
        QStringLiteral(".tdf"),     QStringLiteral(".zvd"),    QStringLiteral(".log"),
        QStringLiteral("-bp.csv"), QStringLiteral("-bp.csv.settings")};
    return suffixes;
}

QString folderOf(const QFileInfo &info)
{
    // Resolving links lets two routes to one folder compare equal. The canonical path is empty for
    // a folder that does not exist, hence the fallback.
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical;
}

} // namespace

// Only a final .edf or .bdf is cut: "night.EDF" with "-bp.csv" gives "night-bp.csv". Any other
// name keeps its ending and gets the replacement appended.
QString RecordExportNames::replaceRecordSuffix(const QString &recordPath, const QString &replacement)
{
    static const QRegularExpression recordSuffix(QStringLiteral("\\.(edf|bdf)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString name = recordPath;
    const QRegularExpressionMatch match = recordSuffix.match(name);
    if (match.hasMatch())
        name.truncate(match.capturedStart());
    return name + replacement;
}

namespace {

bool namesRecordFile(const QFileInfo &record, const QString &chosen, const QString &makes)
{
    const QFileInfo file(chosen);
    // Both must exist, since missing files have an empty canonical path and would count as the
    // same file.
    if (file.exists() && record.exists() && file.canonicalFilePath() == record.canonicalFilePath())
        return true;
    if (folderOf(file) != folderOf(record))
        return false;

    const QString name = file.fileName();
    const QString recordName = record.fileName();
    // Also claims names that extend the record's own, such as "night.edf.bak" for "night.edf".
    if (name.compare(recordName, Qt::CaseInsensitive) == 0
        || name.startsWith(recordName + QLatin1Char('.'), Qt::CaseInsensitive))
        return true;
    const QString base = record.completeBaseName();
    for (const QString &suffix : sideSuffixes()) {
        if (name.compare(base + suffix, Qt::CaseInsensitive) != 0)
            continue;
        // The file this export itself makes is allowed while nothing is there: "night-bp.csv"
        // passes when new and is refused once it exists. A link to a missing target does not count
        // as existing, so it is tested separately.
        return !(suffix == makes && !file.exists() && !file.isSymLink());
    }
    return false;
}

} // namespace

bool RecordExportNames::isRecordFile(const QString &recordPath, const QString &chosen, const QString &makes)
{
    if (recordPath.isEmpty() || chosen.isEmpty())
        return false;
    const QFileInfo record(recordPath);
    if (namesRecordFile(record, chosen, makes))
        return true;
    // What is written goes to the file a link names.
    const QString place = ReplacingFile::placeOf(chosen);
    // The second check runs only when the place differs from the chosen path.
    return place != QFileInfo(chosen).absoluteFilePath() && namesRecordFile(record, place, makes);
}

// True means the user has been warned and the caller must not write.
bool RecordExportNames::refuseRecordFile(const QStringList &recordPaths, const QString &chosen, const QString &makes)
{
    const QString shown = QDir::toNativeSeparators(chosen);
    for (const QString &recordPath : recordPaths) {
        if (isRecordFile(recordPath, chosen, makes)) {
            AppHelper::warningMessage(tr("Этот файл относится к записи и не будет перезаписан")
                                      + QStringLiteral(":\n\"") + shown + QLatin1Char('"'));
            return true;
        }
    }
    if (const QString problem = ReplacingFile::targetProblem(chosen); !problem.isEmpty()) {
        AppHelper::warningMessage(tr("Cannot save file") + QStringLiteral(" '") + shown + QStringLiteral("'\n")
                                  + tr("Reason: %1").arg(problem));
        return true;
    }
    return false;
}
