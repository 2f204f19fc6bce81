#include "ZipExport.h"

#include "FileUtilities.h"
#include "RecordFileExtensions.h"
#include "RecordGroup.h"
#include "RegularFile.h"
#include "SettingsSaves.h"
#include "ZipFileSteps.h"
#include "ZipJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#include <unistd.h>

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

// The archive's temporary file, keeping the reason of its first failed
// write: the archive library seeks back over its headers afterwards, and a
// seek clears the file's error.
class ArchiveFile : public QFile
{
public:
    QString firstError() const { return m_firstError; }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        // A short write is tried again for the rest, which then fails with
        // the system's reason.
        qint64 done = 0;
        while (done < size) {
            const qint64 wrote = QFile::writeData(data + done, size - done);
            if (wrote <= 0) {
                if (m_firstError.isEmpty())
                    m_firstError = wrote < 0 ? errorString() : QString::fromLocal8Bit(std::strerror(ENOSPC));
                return done > 0 ? done : -1;
            }
            done += wrote;
        }
        return done;
    }

private:
    QString m_firstError;
};

} // namespace

bool ZipExport::write(const QString &archivePath, const QList<File> &files, QString *error, QStringList *leftOut,
                      const Progress &progress, const QString &journalFolder)
{
    const QString shown = QDir::toNativeSeparators(archivePath);
    leftOut->clear();
    QList<File> regular;
    qint64 total = 0;
    for (const File &file : files) {
        const QString kind = notRegular(file.path);
        if (kind.isEmpty()) {
            regular.append(file);
            total += QFileInfo(file.path).size();
        } else {
            leftOut->append(QDir::toNativeSeparators(file.path) + QStringLiteral(": ") + kind);
        }
    }
    error->clear();
    if (regular.isEmpty() && !leftOut->isEmpty()) {
        *error = tr("Nothing was written to \"%1\": none of the files is a regular file.").arg(shown)
                 + QLatin1Char('\n') + leftOut->join(QLatin1Char('\n'));
        return false;
    }
    // A temporary file beside the archive takes its name only when whole,
    // replacing an archive of that name in the same step. (Not QSaveFile:
    // the archive library commits one when it closes it, also after a
    // failure. Not an unnamed file either: many file systems cannot make
    // one.) The journal beside it names it first, and a signpost in
    // `journalFolder` names the journal's folder, so an export ended with
    // the program leaves nothing that the next start or export does not
    // remove; it goes with `journal` at every return, the temporary file
    // before it.
    const QFileInfo target(archivePath);
    const QString folder = QDir::cleanPath(target.absolutePath());
    ZipJournal::sweep(folder, false);
    if (!journalFolder.isEmpty())
        ZipJournal::sweep(journalFolder, false);
    ZipJournal journal;
    QString reason;
    if (!journal.create(ZipJournal::Kind::Export, folder, &reason, journalFolder)) {
        *error = tr("Cannot write \"%1\": %2").arg(shown, reason);
        return false;
    }
    const QString temporary =
        folder + QStringLiteral("/.") + target.fileName() + journal.mark() + QStringLiteral(".part");
    ArchiveFile out;
    const int fd = journal.createNew(temporary);
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        *error = tr("Cannot write \"%1\": %2").arg(shown, QString::fromLocal8Bit(std::strerror(reason)));
        return false;
    }
    // Kept open past the archive library's close of the file, to flush it;
    // closed before the journal removes what is left.
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    QuaZip zip(&out);
    zip.setUtf8Enabled(true);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate)) {
        *error = tr("Cannot write \"%1\" (%2)").arg(shown).arg(zip.getZipError());
        return false;
    }
    const auto writeFailed = [&] {
        QString reason = out.firstError();
        if (reason.isEmpty())
            reason = out.error() != QFileDevice::NoError ? out.errorString() : tr("compression failed");
        return tr("Cannot write \"%1\": %2").arg(shown, reason);
    };
    const auto fail = [&](const QString &text) {
        *error = text;
        zip.close();
        return false; // the temporary file goes with `journal`
    };
    // Blocks of a megabyte: the compressor is fed in large steps, and a
    // stop is seen within a few milliseconds.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    for (const File &file : std::as_const(regular)) {
        // A settings file as the last change left it.
        SettingsSaves::settle(file.path);
        QFile in(file.path);
        QString reason;
        if (!RegularFile::open(in, QIODevice::ReadOnly, &reason))
            return fail(tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(file.path), reason));
        // A file still growing (a record being written) goes in as it was.
        const qint64 size = in.size();
        qint64 read = 0;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(file.entry, file.path)))
            return fail(writeFailed());
        while (read < size) {
            const qint64 got = in.read(buffer.data(), qMin<qint64>(buffer.size(), size - read));
            if (got < 0)
                return fail(tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(file.path), in.errorString()));
            if (got == 0)
                break;
            read += got;
            if (entry.write(buffer.constData(), got) != got || !out.firstError().isEmpty())
                return fail(writeFailed());
            done += got;
            if (progress && !progress(done, qMax(total, done)))
                return fail(QString());
        }
        entry.close();
        if (entry.getZipError() != ZIP_OK || !out.firstError().isEmpty())
            return fail(writeFailed());
    }
    zip.close();
    // What the file still buffers is written now, where a failure is seen.
    if (out.isOpen())
        out.flush();
    if (zip.getZipError() != ZIP_OK || !out.firstError().isEmpty()) {
        *error = writeFailed();
        return false;
    }
    out.close();
    // On the disk before it takes the name: a power cut after the export
    // must not leave an empty archive where the user believes a copy of the
    // records is, nor take the old one with it.
    ZipFileSteps &steps = ZipFileSteps::current();
    if (!steps.flush(fd, temporary)) {
        *error = tr("Cannot write \"%1\": %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The user chose to replace an archive of that name: it stays whole
    // until the new one takes its place.
    if (!journal.rename(temporary, folder + QLatin1Char('/') + target.fileName())) {
        *error = tr("Cannot write \"%1\": %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!journal.flushFolder(folder)) {
        *error = tr("\"%1\" was written, but it may not be on the disk yet: %2")
                     .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
