/*
 * Decides whether a path the user picked for writing belongs to a record, working from names and
 * from what is on the disk. refuseRecordFile() is the gate: it takes the records it is given plus
 * those recordsBeside() finds next to the chosen path, and puts each to isRecordFile(). That test
 * runs namesRecordFile() on the path as given and, when it is a link, on the file the link leads
 * to. A path that passes still has to be free of a folder or special file. Nothing is written or
 * kept between calls.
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
    // The list serves both directions: namesRecordFile() appends each suffix to a record's base
    // name, recordsBeside() strips it from a chosen name. A suffix added here therefore changes
    // both.
    static const QStringList suffixes{
        QStringLiteral(".edf"),     QStringLiteral(".bdf"),    QStringLiteral(".raw.bdf"),
        QStringLiteral(".tdf"),     QStringLiteral(".zvd"),    QStringLiteral(".log"),
        QStringLiteral("-bp.csv"), QStringLiteral("-bp.csv.settings")};
    return suffixes;
}

// A final ".edf" or ".bdf", in any case.
const QRegularExpression &recordSuffix()
{
    static const QRegularExpression suffix(QStringLiteral("\\.(edf|bdf)$"), QRegularExpression::CaseInsensitiveOption);
    return suffix;
}

// Two spellings of one folder compare equal once links are resolved. canonicalFilePath() is empty
// for a folder that does not exist, hence the cleaned absolute path then.
QString folderOf(const QFileInfo &info)
{
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical;
}

} // namespace

QString RecordExportNames::replaceRecordSuffix(const QString &recordPath, const QString &replacement)
{
    // With ".tdf", "rec.EDF" becomes "rec.tdf" and "rec.raw.bdf" becomes "rec.raw.tdf", while
    // "rec.txt" becomes "rec.txt.tdf".
    QString name = recordPath;
    const QRegularExpressionMatch match = recordSuffix().match(name);
    if (match.hasMatch())
        name.truncate(match.capturedStart());
    return name + replacement;
}

namespace {

bool namesRecordFile(const QFileInfo &record, const QString &chosen, const QString &makes)
{
    const QFileInfo file(chosen);
    // Both must exist, because canonicalFilePath() is empty for a missing file and two missing
    // files would count as the same one.
    if (file.exists() && record.exists() && file.canonicalFilePath() == record.canonicalFilePath())
        return true;
    if (folderOf(file) != folderOf(record))
        return false;

    const QString name = file.fileName();
    const QString recordName = record.fileName();
    if (name.compare(recordName, Qt::CaseInsensitive) == 0
        || name.startsWith(recordName + QLatin1Char('.'), Qt::CaseInsensitive))
        return true;
    // Only the last suffix goes: "a.b.edf" has the base "a.b", so "a.b.log" is its side file and
    // "a.log" is not.
    const QString base = record.completeBaseName();
    for (const QString &suffix : sideSuffixes()) {
        if (name.compare(base + suffix, Qt::CaseInsensitive) != 0)
            continue;
        // exists() is false for a link whose target is missing, so isSymLink() is asked as well:
        // such a link already takes the name.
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
    return place != QFileInfo(chosen).absoluteFilePath() && namesRecordFile(record, place, makes);
}

QStringList RecordExportNames::recordsBeside(const QString &chosen)
{
    if (chosen.isEmpty())
        return {};
    QStringList found;
    // The names of records this name would belong to, looked up in the
    // folder rather than listed from it: a records folder may hold
    // thousands. The file system finds them in any case where it ignores
    // case; elsewhere the usual spellings of the suffix are tried.
    const auto look = [&found](const QString &folder, const QString &recordName) {
        // Paths are compared with case here, so "R.edf" and "R.EDF" may both be listed where the
        // file system ignores case; the caller then merely tests one record twice.
        const QString path = folder + QLatin1Char('/') + recordName;
        const QFileInfo record(path);
        if (record.isFile() && !found.contains(path))
            found.append(path);
    };
    const auto lookWithSuffixes = [&look](const QString &folder, const QString &base) {
        for (const char *suffix : {".edf", ".bdf", ".EDF", ".BDF"})
            look(folder, base + QLatin1String(suffix));
    };
    QStringList places{QFileInfo(chosen).absoluteFilePath()};
    if (const QString place = ReplacingFile::placeOf(chosen); !places.contains(place))
        places.append(place);
    for (const QString &place : std::as_const(places)) {
        const QFileInfo file(place);
        const QString folder = file.absolutePath();
        const QString name = file.fileName();
        // The record itself, or a file named after its whole name.
        for (qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0; dot = name.indexOf(QLatin1Char('.'), dot + 1)) {
            // For "R.edf.settings" the heads are "R" and "R.edf", and the second is looked up. The
            // whole name is never a head, so it is tested after the loop.
            const QString head = name.left(dot);
            if (recordSuffix().match(head).hasMatch())
                look(folder, head);
        }
        if (recordSuffix().match(name).hasMatch())
            look(folder, name);
        // A side file under the record's base name.
        for (const QString &suffix : sideSuffixes()) {
            // The name must be longer than the suffix, which leaves a base to look up. "R.raw.bdf"
            // ends in two of the suffixes and so leads to both "R.raw" and "R".
            if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
                lookWithSuffixes(folder, name.chopped(suffix.size()));
        }
    }
    return found;
}

bool RecordExportNames::refuseRecordFile(const QStringList &recordPaths, const QString &chosen, const QString &makes)
{
    const QString shown = QDir::toNativeSeparators(chosen);
    // The first match ends the loop, so the user sees one warning however many records claim the
    // file.
    for (const QString &recordPath : recordPaths + recordsBeside(chosen)) {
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
