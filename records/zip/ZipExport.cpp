#include "ZipExport.h"

#include "RecordFileExtensions.h"
#include "RecordGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

QList<ZipExport::File> ZipExport::recordFiles(const QString &recordsFolder, const QStringList &recordPaths)
{
    const QString root = QDir::cleanPath(QDir(recordsFolder).absolutePath());
    QList<File> files;
    for (const QString &path : recordPaths) {
        const RecordGroup group(path);
        QString relative;
        if (group.folder().startsWith(root + QLatin1Char('/')))
            relative = group.folder().mid(root.size() + 1) + QLatin1Char('/');
        for (const QString &name : group.fileNames()) {
            if (RecordFileExtensions::matchesEnd(name))
                files.append({group.folder() + QLatin1Char('/') + name, relative + name});
        }
    }
    return files;
}

bool ZipExport::write(const QString &archivePath, const QList<File> &files, QString *error)
{
    const QString shown = QDir::toNativeSeparators(archivePath);
    // A temporary file beside the archive takes its name only when whole.
    // (Not QSaveFile: the archive library commits one when it closes it,
    // also after a failure.)
    const QFileInfo target(archivePath);
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open()) {
        *error = tr("Cannot write \"%1\": %2").arg(shown, out.errorString());
        return false;
    }
    QuaZip zip(&out);
    zip.setUtf8Enabled(true);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate)) {
        *error = tr("Cannot write \"%1\" (%2)").arg(shown).arg(zip.getZipError());
        return false;
    }
    const auto writeFailed = [&] {
        return tr("Cannot write \"%1\": %2")
            .arg(shown, out.error() != QFileDevice::NoError ? out.errorString() : tr("compression failed"));
    };
    const auto fail = [&](const QString &text) {
        *error = text;
        zip.close();
        return false; // the temporary file goes with `out`
    };
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (const File &file : files) {
        QFile in(file.path);
        if (!in.open(QIODevice::ReadOnly))
            return fail(tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(file.path), in.errorString()));
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(file.entry, file.path)))
            return fail(writeFailed());
        for (;;) {
            const qint64 got = in.read(buffer.data(), buffer.size());
            if (got < 0)
                return fail(tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(file.path), in.errorString()));
            if (got == 0)
                break;
            if (entry.write(buffer.constData(), got) != got || out.error() != QFileDevice::NoError)
                return fail(writeFailed());
        }
        entry.close();
        if (entry.getZipError() != ZIP_OK || out.error() != QFileDevice::NoError)
            return fail(writeFailed());
    }
    zip.close();
    if (zip.getZipError() != ZIP_OK || out.error() != QFileDevice::NoError) {
        *error = writeFailed();
        return false;
    }
    // The user chose to replace an archive of that name.
    if (target.exists() && !QFile::remove(archivePath)) {
        *error = tr("Cannot replace \"%1\".").arg(shown);
        return false;
    }
    if (!out.rename(archivePath)) {
        *error = tr("Cannot write \"%1\": %2").arg(shown, out.errorString());
        return false;
    }
    out.setAutoRemove(false);
    return true;
}
