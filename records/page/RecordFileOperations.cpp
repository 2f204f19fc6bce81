#include "RecordFileOperations.h"

#include "CopyAction.h"
#include "EDFDataProvider.h"
#include "Experiment.h"
#include "FileDisposal.h"
#include "FilesInUse.h"
#include "PulseRangeFile.h"
#include "SettingsSaves.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

// Splits "rec.edf" into "rec" and ".edf"; a name without a record suffix
// keeps all of itself as its base and numbers go before ".edf".
void splitRecordName(const QString &fileName, QString *base, QString *suffix)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".edf")) || lower.endsWith(QLatin1String(".bdf"))) {
        *base = fileName.left(fileName.size() - 4);
        *suffix = fileName.right(4);
    } else {
        *base = fileName;
        *suffix = QStringLiteral(".edf");
    }
}

} // namespace

QString RecordFileOperations::settingsPathOf(const QString &recordPath)
{
    return recordPath + QStringLiteral(".settings");
}

QString RecordFileOperations::copyTarget(const QString &folder, const QString &fileName)
{
    QString dir = folder;
    if (!dir.endsWith('/'))
        dir += '/';
    const QString target = dir + fileName;
    // A settings file left without its record would be taken over by the
    // copy; a copy still being written holds its name.
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink() && !QFileInfo::exists(settingsPathOf(target))
        && FilesInUse::heldAt(target).isEmpty())
        return target;
    QString base;
    QString suffix;
    splitRecordName(fileName, &base, &suffix);
    return dir + CopyAction::freeCopyName(base, suffix.mid(1), QDir(dir)) + suffix;
}

QString RecordFileOperations::copyQuestion()
{
    return tr("Copy this file to the records directory?") + QStringLiteral("\r\n")
           + tr("Otherwise it will be viewed just this time");
}

bool RecordFileOperations::planCopy(const QString &source, const QString &target, RecordGroup::Transfer *transfer,
                                    QString *error)
{
    transfer->sources = QStringList{source};
    transfer->targets = QStringList{target};
    const QString settings = settingsPathOf(source);
    SettingsSaves::settle(settings);
    if (QFileInfo::exists(settings)) {
        transfer->sources.append(settings);
        transfer->targets.append(settingsPathOf(target));
    }
    for (const QString &taken : std::as_const(transfer->targets)) {
        if (QFileInfo::exists(taken)) {
            *error = tr("File already exists") + QStringLiteral(":\n\"") + taken + '"';
            return false;
        }
    }
    return true;
}

QString RecordFileOperations::edfPathFor(const QString &tdfPath)
{
    const QFileInfo info(tdfPath);
    QString name = info.fileName();
    if (name.toLower().endsWith(QLatin1String(".tdf")))
        name.chop(4);
    name += QStringLiteral(".edf");
    const int slash = tdfPath.lastIndexOf('/');
    return slash < 0 ? name : tdfPath.left(slash + 1) + name;
}

QString RecordFileOperations::conversionTarget(const QString &tdfPath)
{
    const QString edf = edfPathFor(tdfPath);
    const QFileInfo info(edf);
    return copyTarget(info.absolutePath(), info.fileName());
}

bool RecordFileOperations::liesIn(const QString &path, const QString &folder)
{
    const auto place = [](const QString &name) {
        const QFileInfo info(name);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    QString within = place(folder);
    if (!within.endsWith('/'))
        within += '/';
    return place(path).startsWith(within);
}

void RecordFileOperations::removeViewedOnce(const QString &recordPath)
{
    FileDisposal::remove(recordPath);
    // Written by the analysis on this thread, as its panel asked for it.
    QFile::remove(PulseRangeFile::analysisFilePath(recordPath));
    const QString settings = settingsPathOf(recordPath);
    SettingsSaves::write(
        settings, nullptr,
        [settings] {
            QFile::remove(settings);
            return QString();
        },
        {});
}

bool RecordFileOperations::saveFiltered(Experiment *experiment, const QString &target, QString *error,
                                        bool *otherFileSystem)
{
    if (otherFileSystem)
        *otherFileSystem = false;
    EDFDataProvider *provider = experiment ? experiment->dataProvider() : nullptr;
    if (!provider) {
        if (error)
            *error = tr("No record is open");
        return false;
    }
    const bool inPlace = target.isEmpty() || QFileInfo(target) == QFileInfo(provider->path());
    if (!inPlace && QFileInfo::exists(target)) {
        if (error)
            *error = tr("File already exists") + QStringLiteral(":\n\"") + target + '"';
        return false;
    }
    if (!provider->saveChanges(inPlace ? QString() : target)) {
        if (otherFileSystem)
            *otherFileSystem = provider->otherFileSystem();
        if (error)
            *error = provider->errorString();
        return false;
    }
    if (error)
        error->clear();
    return followSaved(experiment, inPlace, target);
}

bool RecordFileOperations::saveCopied(Experiment *experiment, const QString &copied, const QString &copiedFrom,
                                      const QString &target, QString *error)
{
    EDFDataProvider *provider = experiment ? experiment->dataProvider() : nullptr;
    if (!provider) {
        if (error)
            *error = tr("No record is open");
        return false;
    }
    if (!provider->saveCopied(copied, copiedFrom, target)) {
        if (error)
            *error = provider->errorString();
        return false;
    }
    if (error)
        error->clear();
    return followSaved(experiment, false, target);
}

QString RecordFileOperations::analysisNotWrittenText(const QString &settingsPath, const QString &reason)
{
    return tr("The analysis could not be written beside the new record") + QStringLiteral(":\n\"")
           + QDir::toNativeSeparators(settingsPath) + QStringLiteral("\"\n") + tr("Reason: %1").arg(reason);
}

bool RecordFileOperations::followSaved(Experiment *experiment, bool inPlace, const QString &target)
{
    if (!inPlace)
        experiment->setFilepath(settingsPathOf(target));
    else
        experiment->adoptRecordFile(); // the saved file took the record's place
    // The filters are in the saved signal now: kept in the analysis they
    // would be applied a second time when the record is opened again. The
    // spent provider must not hear of it, hence no change signals.
    {
        const QSignalBlocker quiet(experiment);
        experiment->setHPF(0);
        experiment->setLPF(0);
        experiment->setBSF(0);
        experiment->setScale(1);
    }
    // Peaks, segments and patient fields travel with the new record. A
    // day's analysis is megabytes to format and sync, behind the record just
    // written: the window does not wait for it. Whoever reads the file next
    // (the record opened again) waits for the write first.
    if (!inPlace)
        experiment->saveInBackground();
    return true;
}
