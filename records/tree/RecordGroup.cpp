#include "RecordGroup.h"

#include "FilesInUse.h"
#include "SettingsSaves.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPulseRange = QStringLiteral("-bp.csv");

QStringList recordBases(const QStringList &files)
{
    QStringList bases;
    for (const QString &name : files) {
        if (name.endsWith(QLatin1String(".edf"), Qt::CaseInsensitive))
            bases.append(name.left(name.size() - 4));
    }
    return bases;
}

} // namespace

RecordGroup::RecordGroup(const QString &edfPath)
{
    const QFileInfo info(edfPath);
    m_edfPath = info.absoluteFilePath();
    m_folder = info.absolutePath();
    m_baseName = info.completeBaseName();
}

bool RecordGroup::fitsBase(const QString &fileName, const QString &base)
{
    if (fileName.size() <= base.size() || !fileName.startsWith(base))
        return false;
    const QStringView rest = QStringView(fileName).mid(base.size());
    if (rest.startsWith(QLatin1Char('.')))
        return true;
    return rest == kPulseRange || rest.startsWith(QString(kPulseRange + QLatin1Char('.')));
}

QStringList RecordGroup::fileNames() const
{
    const QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList bases = recordBases(files);
    if (!bases.contains(m_baseName))
        bases.append(m_baseName);
    QStringList result;
    for (const QString &file : files) {
        if (!fitsBase(file, m_baseName))
            continue;
        // A longer base that also fits owns the file.
        bool other = false;
        for (const QString &base : std::as_const(bases)) {
            if (base.size() > m_baseName.size() && fitsBase(file, base)) {
                other = true;
                break;
            }
        }
        if (!other)
            result.append(file);
    }
    return result;
}

bool RecordGroup::baseInUse(const QString &folder, const QString &base)
{
    const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &file : files) {
        if (fitsBase(file, base))
            return true;
    }
    return false;
}

QString RecordGroup::renamedFile(const QString &fileName, const QString &oldBase, const QString &newBase)
{
    if (!fileName.startsWith(oldBase))
        return fileName;
    return newBase + fileName.mid(oldBase.size());
}

bool RecordGroup::plan(Transfer kind, const QString &targetFolder, const QString &newBase, QStringList *files,
                       QStringList *targets, QString *error) const
{
    // The record's settings as the last change left them, in the place they
    // were written for.
    SettingsSaves::settleUnder({m_edfPath});
    *files = fileNames();
    if (files->isEmpty()) {
        *error = tr("The record \"%1\" no longer exists.").arg(m_edfPath);
        return false;
    }
    const QDir source(m_folder);
    if (kind == Transfer::Move) {
        for (const QString &file : std::as_const(*files)) {
            if (!notInUse(source.absoluteFilePath(file), error))
                return false;
        }
    }
    const QDir target(targetFolder);
    targets->clear();
    for (const QString &file : std::as_const(*files)) {
        const QString to = target.absoluteFilePath(renamedFile(file, m_baseName, newBase));
        // Nothing of the group replaces a file that is already there, and
        // nothing moves at all then: half a record in each place is worse
        // than a refusal.
        if (QFileInfo::exists(to)) {
            *error = tr("\"%1\" already exists.").arg(QDir::toNativeSeparators(to));
            return false;
        }
        targets->append(to);
    }
    return true;
}

bool RecordGroup::transfer(Transfer kind, const QString &targetFolder, const QString &newBase,
                           QString *error) const
{
    QStringList files;
    QStringList targets;
    if (!plan(kind, targetFolder, newBase, &files, &targets, error))
        return false;
    const QDir source(m_folder);
    for (int i = 0; i < files.size(); ++i) {
        QFile file(source.absoluteFilePath(files.at(i)));
        const bool ok = kind == Transfer::Move ? file.rename(targets.at(i)) : file.copy(targets.at(i));
        if (ok)
            continue;
        *error = (kind == Transfer::Move ? tr("Cannot move \"%1\" to \"%2\": %3")
                                         : tr("Cannot copy \"%1\" to \"%2\": %3"))
                     .arg(QDir::toNativeSeparators(file.fileName()), QDir::toNativeSeparators(targets.at(i)),
                          file.errorString());
        for (int j = i - 1; j >= 0; --j) {
            if (kind == Transfer::Move)
                QFile::rename(targets.at(j), source.absoluteFilePath(files.at(j)));
            else
                QFile::remove(targets.at(j));
        }
        return false;
    }
    return true;
}

bool RecordGroup::moveTo(const QString &targetFolder, QString *error) const
{
    if (QDir(targetFolder).absolutePath() == m_folder)
        return true;
    return transfer(Transfer::Move, targetFolder, m_baseName, error);
}

bool RecordGroup::copyAs(const QString &newBase, QString *error) const
{
    return transfer(Transfer::Copy, m_folder, newBase, error);
}

bool RecordGroup::renameTo(const QString &newBase, QString *error) const
{
    if (newBase == m_baseName)
        return true;
    return transfer(Transfer::Move, m_folder, newBase, error);
}

bool RecordGroup::canRenameTo(const QString &newBase, QString *error) const
{
    if (newBase == m_baseName)
        return true;
    QStringList files;
    QStringList targets;
    return plan(Transfer::Move, m_folder, newBase, &files, &targets, error);
}

bool RecordGroup::moveToTrash(QString *error) const
{
    SettingsSaves::settleUnder({m_edfPath});
    const QStringList files = fileNames();
    if (files.isEmpty()) {
        *error = tr("The record \"%1\" no longer exists.").arg(m_edfPath);
        return false;
    }
    const QDir source(m_folder);
    for (const QString &name : files) {
        if (!notInUse(source.absoluteFilePath(name), error))
            return false;
    }
    QStringList trashed;
    for (const QString &name : files) {
        QString place;
        if (Trash::moveToTrash(source.absoluteFilePath(name), &place, error)) {
            trashed.append(place);
            continue;
        }
        for (int j = trashed.size() - 1; j >= 0; --j)
            Trash::restore(trashed.at(j), source.absoluteFilePath(files.at(j)));
        return false;
    }
    return true;
}

bool RecordGroup::moveFolder(const QString &folder, const QString &targetFolder, QString *error)
{
    const QString from = QDir(folder).absolutePath();
    const QString into = QDir(targetFolder).absolutePath();
    const QString to = into + QLatin1Char('/') + QFileInfo(from).fileName();
    if (to == from)
        return true;
    if (into == from || into.startsWith(from + QLatin1Char('/'))) {
        *error = tr("Cannot move the folder \"%1\" into itself.").arg(QDir::toNativeSeparators(from));
        return false;
    }
    if (QFileInfo::exists(to)) {
        *error = tr("\"%1\" already exists.").arg(QDir::toNativeSeparators(to));
        return false;
    }
    if (!notInUse(from, error))
        return false;
    if (!QDir().rename(from, to)) {
        *error = tr("Cannot move the folder \"%1\" to \"%2\".")
                     .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(into));
        return false;
    }
    return true;
}

bool RecordGroup::notInUse(const QString &path, QString *error)
{
    FilesInUse::Use use = FilesInUse::Use::Recording;
    const QString held = FilesInUse::heldAt(path, &use);
    if (held.isEmpty())
        return true;
    const QString shown = QDir::toNativeSeparators(held);
    switch (use) {
    case FilesInUse::Use::Recording:
        *error = tr("\"%1\" is being recorded; stop the recording first.").arg(shown);
        break;
    case FilesInUse::Use::ZipExport:
        *error = tr("\"%1\" is being exported to a zip archive; wait until the export ends or cancel it.").arg(shown);
        break;
    case FilesInUse::Use::ZipImport:
        *error = tr("\"%1\" is being imported from a zip archive; wait until the import ends or cancel it.").arg(shown);
        break;
    }
    return false;
}
