#include "ZipExport.h"

#include "RecordFileExtensions.h"
#include "RecordGroup.h"
#include "RegularFile.h"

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

namespace {

// Why the file cannot go into an archive: empty for a regular file or a link
// to one.
QString notRegular(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return ZipExport::tr("a link to a file that does not exist");
    return RegularFile::specialKind(path);
}

} // namespace

bool ZipExport::write(const QString &archivePath, const QList<File> &files, QString *error, QStringList *leftOut)
{
    const QString shown = QDir::toNativeSeparators(archivePath);
    leftOut->clear();
    QList<File> regular;
    for (const File &file : files) {
        const QString kind = notRegular(file.path);
        if (kind.isEmpty())
            regular.append(file);
        else
            leftOut->append(QDir::toNativeSeparators(file.path) + QStringLiteral(": ") + kind);
    }
    if (regular.isEmpty() && !leftOut->isEmpty()) {
        *error = tr("Nothing was written to \"%1\": none of the files is a regular file.").arg(shown)
                 + QLatin1Char('\n') + leftOut->join(QLatin1Char('\n'));
        return false;
    }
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
    for (const File &file : std::as_const(regular)) {
        QFile in(file.path);
        QString reason;
        if (!RegularFile::open(in, QIODevice::ReadOnly, &reason))
            return fail(tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(file.path), reason));
        // A file still growing (a record being written) goes in as it was.
        const qint64 size = in.size();
        qint64 total = 0;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(file.entry, file.path)))
            return fail(writeFailed());
        while (total < size) {
            const qint64 got = in.read(buffer.data(), qMin<qint64>(buffer.size(), size - total));
            if (got < 0)
                return fail(tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(file.path), in.errorString()));
            if (got == 0)
                break;
            total += got;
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
