#include "ZipImport.h"

#include "BlockReadFile.h"
#include "FilesInUse.h"
#include "RecordFileExtensions.h"
#include "RegularFile.h"
#include "ZipFileSteps.h"
#include "ZipJournal.h"
#include "ZipPathGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTextCodec>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kChunk = 1 << 20;

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

using Pending = ZipImport::Pending;

// A new file beside `folder`'s others under a name the journal makes and
// names, made as any new file of the user is (the umask decides its mode),
// not private as a temporary file would be. *path is its name.
bool createTemporary(ZipJournal &journal, const QString &folder, int *counter, QFile *file, QString *path,
                     QString *reason)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate =
            folder + QStringLiteral("/.import") + journal.mark() + QLatin1Char('-') + QString::number((*counter)++);
        const int fd = journal.createNew(candidate);
        if (fd >= 0) {
            file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
            *path = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    *reason = systemReason();
    errno = error;
    return false;
}

// The entry's place, worked out again now: the folders on its way may have
// been swapped for links since the listing. Empty with *reason when it no
// longer is the place listed.
QString placeNow(const QString &target, const Pending &file, const void *self, QString *reason)
{
    QString path;
    if (!ZipPathGuard::resolve(target, file.name, &path, reason))
        return QString();
    if (path != file.path) {
        *reason = ZipImport::tr("its folder was changed since the listing");
        return QString();
    }
    // A recording may have started since the listing.
    FilesInUse::Use use = FilesInUse::Use::Recording;
    if (const QString held = FilesInUse::heldAt(path, &use, self); !held.isEmpty()) {
        *reason = ZipImport::inUse(held, use);
        return QString();
    }
    return path;
}

// Puts the record's files in place as one step of the journal: a replaced
// file waits under a backup name until all are in, and a failure, or a
// clean-up after the program was ended halfway, puts every file back. *error
// is "name: reason" of the file that failed.
bool placeRecord(const QString &target, const QList<ZipJournal::File> &files, const QList<Pending> &pending,
                 const void *self, ZipJournal &journal, int record, QString *error)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ZipJournal::File &file = files.at(i);
        const QString &name = pending.at(i).name;
        QString reason;
        if (placeNow(target, pending.at(i), self, &reason).isEmpty()) {
            *error = name + QStringLiteral(": ") + reason;
            break;
        }
        // A file made or put there since the plan would be replaced with no
        // way back.
        if (!journal.asPlanned(record, int(i))) {
            *error = name + QStringLiteral(": ") + ZipImport::tr("its place was changed since the listing");
            break;
        }
        // A second name of the replaced file, so the rename below replaces
        // it in one step and the place is never empty. Without hard links
        // the file is moved aside, its place empty for a moment: the
        // journal puts it back if the program ends right there. A backup
        // name someone else took stays theirs.
        if (!file.backup.isEmpty() && !journal.link(file.place, file.backup)
            && (errno == EEXIST || !journal.rename(file.place, file.backup))) {
            *error = name + QStringLiteral(": ")
                     + ZipImport::tr("cannot replace \"%1\": %2").arg(QDir::toNativeSeparators(file.place), systemReason());
            break;
        }
        if (!journal.rename(file.temporary, file.place)) {
            *error = name + QStringLiteral(": ")
                     + ZipImport::tr("cannot write \"%1\": %2").arg(QDir::toNativeSeparators(file.place), systemReason());
            break;
        }
    }
    if (!error->isEmpty()) {
        journal.undo(record);
        return false;
    }
    journal.placed(record);
    return true;
}

QString withRefusedRecord()
{
    return ZipImport::tr("not imported, since another file of its record was refused");
}

} // namespace

QString ZipImport::Report::text() const
{
    QStringList lines;
    if (!error.isEmpty())
        lines.append(error);
    if (!refused.isEmpty())
        lines.append(ZipImport::notImportedText() + QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
    return lines.join(QStringLiteral("\n\n"));
}

ZipImport::ZipImport() = default;

ZipImport::ZipImport(ZipImport &&other) noexcept
{
    *this = std::move(other);
}

ZipImport &ZipImport::operator=(ZipImport &&other) noexcept
{
    if (this == &other)
        return *this;
    // The archive library lets go of the file before the file goes.
    close();
    m_file = std::move(other.m_file);
    m_zip = std::move(other.m_zip);
    m_target = std::move(other.m_target);
    m_entries = std::move(other.m_entries);
    importEntries = std::move(other.importEntries);
    importSuffixes = std::move(other.importSuffixes);
    importOverrides = std::move(other.importOverrides);
    beforePlacing = std::move(other.beforePlacing);
    whileListing = std::move(other.whileListing);
    whileExtracting = std::move(other.whileExtracting);
    other.close();
    return *this;
}

void ZipImport::moveToThread(QThread *thread)
{
    if (m_file)
        m_file->moveToThread(thread);
}

ZipImport::~ZipImport()
{
    close();
}

bool ZipImport::open(const QString &archivePath, QString *error)
{
    close();
    // Opened here, and only as a regular file: the archive library would
    // open a FIFO itself and wait in open() for a writer.
    auto file = std::make_unique<BlockReadFile>(archivePath);
    if (!file->open(error))
        return false;
    m_file = std::move(file);
    return openZip(m_file.get(), error);
}

bool ZipImport::open(QIODevice *device, QString *error)
{
    close();
    return openZip(device, error);
}

bool ZipImport::openZip(QIODevice *device, QString *error)
{
    m_zip = std::make_unique<QuaZip>(device);
    setCodec("UTF-8");
    if (!m_zip->open(QuaZip::mdUnzip)) {
        qDebug() << "zip archive not opened, error" << m_zip->getZipError();
        *error = tr("not a readable zip archive");
        m_zip.reset();
        m_file.reset();
        return false;
    }
    return true;
}

void ZipImport::close()
{
    if (m_zip && m_zip->isOpen())
        m_zip->close();
    m_zip.reset();
    m_file.reset();
    importEntries.clear();
    importSuffixes.clear();
    importOverrides.clear();
    m_entries.clear();
}

void ZipImport::setCodec(const QByteArray &name)
{
    if (QTextCodec *codec = QTextCodec::codecForName(name); codec && m_zip)
        m_zip->setFileNameCodec(codec);
}

QByteArray ZipImport::codecName() const
{
    return m_zip && m_zip->getFileNameCodec() ? m_zip->getFileNameCodec()->name() : QByteArray();
}

bool ZipImport::keyOf(const QString &name, QString *key, QString *suffix)
{
    const QString last = QFileInfo(name).suffix();
    if (last.isEmpty() || !RecordFileExtensions::isExtension(last))
        return false;
    // Record side files keep their record's key, so one line lists them all.
    static const QList<QPair<QString, QString>> known{{QStringLiteral(".raw.bdf"), QStringLiteral("bdf")},
                                                      {QStringLiteral(".raw.bdf.settings"), QStringLiteral("bdf.settings")},
                                                      {QStringLiteral(".edf.settings"), QStringLiteral("settings")},
                                                      {QStringLiteral("-bp.csv"), QStringLiteral("bp.csv")},
                                                      {QStringLiteral("-bp.csv.settings"), QStringLiteral("bp.csv.settings")}};
    for (const auto &ending : known) {
        if (name.endsWith(ending.first)) {
            *key = name.left(name.size() - ending.first.size());
            *suffix = ending.second;
            return true;
        }
    }
    *key = name.left(name.size() - last.size() - 1);
    *suffix = last;
    return true;
}

QString ZipImport::overrideText()
{
    return tr("Override");
}

QString ZipImport::notImportedText()
{
    return tr("Not imported:");
}

QString ZipImport::list(const QString &targetFolder, const QString &kindsColour)
{
    listEntries(targetFolder);
    return html(kindsColour);
}

bool ZipImport::listEntries(const QString &targetFolder, QString *error, const Progress &progress)
{
    if (readEntries(targetFolder, error, progress))
        return true;
    // Half a listing would offer half an archive.
    importEntries.clear();
    importSuffixes.clear();
    importOverrides.clear();
    m_entries.clear();
    return false;
}

bool ZipImport::readEntries(const QString &targetFolder, QString *error, const Progress &progress)
{
    m_target = targetFolder;
    importEntries.clear();
    importSuffixes.clear();
    importOverrides.clear();
    m_entries.clear();
    if (!m_zip)
        return true;
    if (whileListing)
        whileListing();

    // The central directory read entry by entry, each header once: the
    // library's list of file infos reads each twice more, and converts
    // times and extra fields nobody here looks at.
    unzFile unz = m_zip->getUnzFile();
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unz, &global) != UNZ_OK) {
        if (error)
            *error = tr("not a readable zip archive");
        return false;
    }
    const qint64 total = qint64(qMin<quint64>(global.number_entry, quint64(std::numeric_limits<qint64>::max())));
    QTextCodec *codec = m_zip->getFileNameCodec();
    ZipPathGuard guard(targetFolder);
    QSet<QString> seen;
    // The longest name a header can hold, and its end.
    QByteArray name(0x10000 + 1, Qt::Uninitialized);
    // A count in a damaged or hostile end record reserves no more than this.
    const qsizetype expected = qsizetype(qMin<qint64>(total, 1 << 20));
    m_entries.reserve(expected);
    importEntries.reserve(expected);
    qint64 read = 0;
    for (bool more = total > 0 && m_zip->goToFirstFile(); more; more = m_zip->goToNextFile()) {
        unz_file_info64 header{};
        if (unzGetCurrentFileInfo64(unz, &header, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        QuaZipFileInfo64 info{};
        const int length = int(qMin<uLong>(header.size_filename, uLong(name.size())));
        info.name = (header.flag & UNZ_ENCODING_UTF8) ? QString::fromUtf8(name.constData(), length)
                                                      : codec->toUnicode(name.constData(), length);
        info.versionCreated = quint16(header.version);
        info.flags = quint16(header.flag);
        info.uncompressedSize = header.uncompressed_size;
        info.externalAttr = quint32(header.external_fa);
        listEntry(info, guard, seen);
        ++read;
        if (progress && read % 1024 == 0 && !progress(read, total)) {
            if (error)
                *error = tr("the listing was stopped");
            return false;
        }
    }
    // Archives of 65535 entries or more without the 64-bit end record
    // count 65535 and end where the next header is not one.
    if (read < total) {
        if (error)
            *error = tr("its list of files is damaged after %1 of its %2 entries").arg(read).arg(total);
        return false;
    }
    refuseRecordsBeingRecorded();
    return true;
}

void ZipImport::listEntry(const QuaZipFileInfo64 &info, ZipPathGuard &guard, QSet<QString> &seen)
{
    Entry entry;
    entry.name = info.name;
    entry.size = qint64(qMin<quint64>(info.uncompressedSize, quint64(std::numeric_limits<qint64>::max())));
    entry.directory = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
    importEntries.append(info.name);
    // Every entry's place is checked, also of those that are no record
    // files: an archive that tries to write elsewhere is named as such.
    QString reason;
    QString path;
    if (entry.directory) {
        QString name = info.name;
        name.chop(1);
        if (!name.isEmpty() && !guard.place(name, &path, &reason))
            entry.refusal = reason;
        m_entries.append(entry);
        return;
    }
    QString key;
    QString suffix;
    bool exists = false;
    const bool record = keyOf(info.name, &key, &suffix);
    if (!guard.place(info.name, &path, &reason, &exists))
        entry.refusal = reason;
    else if (info.isSymbolicLink())
        entry.refusal = tr("symbolic link");
    else if (!record && (info.getPermissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)))
        entry.refusal = tr("a program, not a record file");
    else if (!record)
        entry.refusal = tr("not a record file");
    else if (seen.contains(path))
        entry.refusal = tr("appears twice in the archive");
    if (!entry.refusal.isEmpty()) {
        qDebug() << "SKIP" << info.name;
        m_entries.append(entry);
        return;
    }
    entry.path = path;
    seen.insert(entry.path);
    entry.key = key;
    entry.suffix = suffix;
    importSuffixes[key].append(suffix);
    importOverrides[key] = importOverrides.value(key) || exists;
    m_entries.append(entry);
}

QString ZipImport::html(const QString &kindsColour) const
{
    QString html = QStringLiteral("<ul>");
    for (auto it = importSuffixes.cbegin(); it != importSuffixes.cend(); ++it) {
        html += QStringLiteral("<li>");
        if (importOverrides.value(it.key()))
            html += QStringLiteral("<span style=\"color: #C30\">") + overrideText() + QStringLiteral("</span> ");
        html += it.key().toHtmlEscaped() + QStringLiteral(" <span style=\"color: %1\">[").arg(kindsColour)
                + it.value().join(QStringLiteral(", ")).toHtmlEscaped() + QStringLiteral("]</li>");
    }
    html += QStringLiteral("</ul>");
    QString refused;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (!entry.refusal.isEmpty())
            refused += QStringLiteral("<li>") + entry.name.toHtmlEscaped() + QStringLiteral(": <span style=\"color: #C30\">")
                       + entry.refusal.toHtmlEscaped() + QStringLiteral("</span></li>");
    }
    if (!refused.isEmpty())
        html += QStringLiteral("<p>") + notImportedText() + QStringLiteral("</p><ul>") + refused + QStringLiteral("</ul>");
    return html;
}

QString ZipImport::beingRecorded(const QString &heldFile)
{
    return tr("its record is being recorded (\"%1\")").arg(QDir::toNativeSeparators(heldFile));
}

QString ZipImport::inUse(const QString &heldFile, FilesInUse::Use use)
{
    switch (use) {
    case FilesInUse::Use::ZipExport:
        return tr("its record is being exported (\"%1\")").arg(QDir::toNativeSeparators(heldFile));
    case FilesInUse::Use::ZipImport:
        return tr("its record is being imported (\"%1\")").arg(QDir::toNativeSeparators(heldFile));
    case FilesInUse::Use::Copy:
        return tr("its record is being copied (\"%1\")").arg(QDir::toNativeSeparators(heldFile));
    case FilesInUse::Use::Recording:
        break;
    }
    return beingRecorded(heldFile);
}

// The entry's place less what its name adds to the record key.
QString ZipImport::recordPathOf(const Entry &entry)
{
    return entry.path.left(entry.path.size() - (entry.name.size() - entry.key.size())) + QStringLiteral(".edf");
}

// Replaced under its writer, a record being recorded would go on into a
// file no folder lists, and be lost with its marks: none of its files is
// imported, so no half of it is replaced either.
void ZipImport::refuseRecordsBeingRecorded()
{
    QMap<QString, QString> heldKeys; // record key -> why
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.key.isEmpty() || heldKeys.contains(entry.key))
            continue;
        FilesInUse::Use use = FilesInUse::Use::Recording;
        QString held = FilesInUse::heldAt(entry.path, &use);
        if (held.isEmpty())
            held = FilesInUse::heldAt(recordPathOf(entry), &use);
        if (!held.isEmpty())
            heldKeys.insert(entry.key, inUse(held, use));
    }
    for (Entry &entry : m_entries) {
        if (entry.key.isEmpty() || !heldKeys.contains(entry.key))
            continue;
        entry.refusal = heldKeys.value(entry.key);
        importSuffixes.remove(entry.key);
        importOverrides.remove(entry.key);
        entry.key.clear();
        entry.suffix.clear();
        entry.path.clear();
    }
}

QStringList ZipImport::replacedRecords() const
{
    QStringList records;
    for (const Entry &entry : m_entries) {
        if (entry.key.isEmpty() || !importOverrides.value(entry.key))
            continue;
        const QString record = recordPathOf(entry);
        if (!records.contains(record))
            records.append(record);
    }
    return records;
}

QStringList ZipImport::refusals() const
{
    QStringList list;
    for (const Entry &entry : m_entries) {
        if (!entry.refusal.isEmpty())
            list.append(entry.name + QStringLiteral(": ") + entry.refusal);
    }
    return list;
}

bool ZipImport::extract(Report *report, const ExtractProgress &progress)
{
    *report = Report();
    report->refused = refusals();
    if (!m_zip) {
        report->error = tr("The archive is not open.");
        return false;
    }
    qint64 needed = 0;
    QStringList held;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.key.isEmpty())
            continue;
        // The sizes an archive declares may add up beyond any number: the
        // sum stops at the largest, which no disk has room for.
        needed = entry.size > std::numeric_limits<qint64>::max() - needed ? std::numeric_limits<qint64>::max()
                                                                          : needed + entry.size;
        held.append(entry.path);
        const QString record = recordPathOf(entry);
        if (!held.contains(record))
            held.append(record);
    }
    if (!QDir().mkpath(m_target)) {
        report->error = tr("Cannot create the folder \"%1\": %2").arg(QDir::toNativeSeparators(m_target), systemReason());
        return false;
    }
    // What a transfer before this one left when the program was ended: its
    // records are made whole before this import looks at them.
    ZipJournal::sweepAround(m_target);
    const QStorageInfo storage(m_target);
    // Room for the new files beside the ones they replace, which stay until
    // their record is in place.
    if (storage.isValid() && needed > storage.bytesAvailable()) {
        report->error = tr("The files need %1 bytes, but only %2 bytes are free in \"%3\". Nothing was imported.")
                            .arg(needed)
                            .arg(storage.bytesAvailable())
                            .arg(QDir::toNativeSeparators(m_target));
        return false;
    }
    // Moved, renamed or removed meanwhile, a record would lose what is
    // written for it.
    FilesInUse::hold(held, FilesInUse::Use::ZipImport, this);
    ZipJournal journal;
    QString reason;
    bool ok = false;
    if (!journal.create(ZipJournal::Kind::Import, m_target, &reason))
        report->error = tr("Cannot write in \"%1\": %2").arg(QDir::toNativeSeparators(m_target), reason) + QLatin1Char('\n')
                        + tr("Nothing was imported.");
    else
        ok = extractHeld(report, progress, journal, needed);
    // The temporary files of a stopped or failed import, and the journal,
    // go before the records are let go.
    journal.finish();
    FilesInUse::release(held, FilesInUse::Use::ZipImport, this);
    return ok;
}

bool ZipImport::extractHeld(Report *report, const ExtractProgress &progress, ZipJournal &journal, qint64 needed)
{
    int counter = 0;
    // Read every listed file whole, record by record.
    QMap<QString, QList<Pending>> pending;
    QSet<QString> failedKeys;
    qint64 done = 0;
    int index = 0;
    for (bool more = m_zip->goToFirstFile(); more && index < m_entries.size(); more = m_zip->goToNextFile(), ++index) {
        const Entry &entry = m_entries.at(index);
        if (entry.key.isEmpty())
            continue;
        if (failedKeys.contains(entry.key)) {
            report->refused.append(entry.name + QStringLiteral(": ") + withRefusedRecord());
            continue;
        }
        auto refuse = [&](const QString &reason) {
            report->refused.append(entry.name + QStringLiteral(": ") + reason);
            failedKeys.insert(entry.key);
        };
        // A record the listing did not mark "Override" replaces nothing.
        if (!importOverrides.value(entry.key) && QFileInfo::exists(entry.path)) {
            refuse(tr("exists and was not listed for replacement"));
            continue;
        }
        // Checked before any folder is made: a folder on the way swapped
        // for a link since the listing would lead the new ones elsewhere.
        const QString folder = QFileInfo(entry.path).path();
        QString reason;
        if (placeNow(m_target, {QString(), entry.path, entry.name}, this, &reason).isEmpty()
            || !ZipPathGuard::createFolders(m_target, folder, &reason)) {
            refuse(reason);
            continue;
        }
        QuaZipFile in(m_zip.get());
        if (!in.open(QIODevice::ReadOnly)) {
            refuse(tr("cannot be read (%1)").arg(in.getZipError()));
            continue;
        }
        QFile out;
        QString temporary;
        // Made in its folder as reached from the target without a link, so
        // written where it was meant to be, or not at all.
        if (!createTemporary(journal, folder, &counter, &out, &temporary, &reason)) {
            if (errno == ELOOP || errno == ENOTDIR) {
                refuse(tr("its folder was changed since the listing"));
                continue;
            }
            report->error = tr("Cannot write in \"%1\": %2").arg(QDir::toNativeSeparators(folder), reason);
            break;
        }
        const Pending written{temporary, entry.path, entry.name};
        qint64 total = 0;
        bool readFailed = false;
        QString writeFailed;
        bool stopped = false;
        QByteArray buffer(kChunk, Qt::Uninitialized);
        for (;;) {
            // One byte more than declared is enough to know it is too much
            // (counted so that a declared size as large as can be does not
            // overflow).
            const qint64 left = entry.size - total;
            const qint64 wanted = left < kChunk ? left + 1 : kChunk;
            const qint64 got = in.read(buffer.data(), wanted);
            if (got < 0) {
                readFailed = true;
                break;
            }
            if (got == 0)
                break;
            total += got;
            if (total > entry.size)
                break;
            // Straight to the file, so a failure is seen here with the
            // system's reason, not later in a flush that no longer has it.
            if (!ZipFileSteps::writeWhole(out.handle(), buffer.constData(), got)) {
                writeFailed = systemReason();
                break;
            }
            done += got;
            if (whileExtracting)
                std::exchange(whileExtracting, nullptr)();
            if (progress && !progress(done, qMax(needed, done))) {
                stopped = true;
                break;
            }
        }
        in.close();
        // On the disk before it takes its place: a power cut after the
        // import must not leave an empty file where the record was.
        if (!stopped && writeFailed.isEmpty() && !readFailed && total == entry.size && in.getZipError() == UNZ_OK
            && !ZipFileSteps::current().flush(out.handle(), temporary))
            writeFailed = systemReason();
        out.close();
        if (stopped) {
            report->stopped = true;
            break;
        }
        if (!writeFailed.isEmpty()) {
            report->error = tr("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(entry.path), writeFailed);
            break;
        }
        if (total > entry.size) {
            refuse(tr("inflates beyond the %1 bytes its header declares").arg(entry.size));
            continue;
        }
        if (readFailed || total != entry.size || in.getZipError() != UNZ_OK) {
            refuse(tr("damaged in the archive"));
            continue;
        }
        pending[entry.key].append(written);
    }

    if (report->stopped) {
        report->refused.clear();
        return false;
    }
    if (!report->error.isEmpty()) {
        report->error += QLatin1Char('\n') + tr("Nothing was imported.");
        return false;
    }
    if (beforePlacing)
        beforePlacing();
    // Every record's files named before the first is placed.
    struct Planned
    {
        int record = -1;
        QList<ZipJournal::File> files;
    };
    QMap<QString, Planned> plans;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (failedKeys.contains(it.key()))
            continue;
        // A folder swapped since the files were written no longer holds
        // them: the record is refused before anything is planned for it.
        QString reason;
        const auto moved = std::find_if(it.value().cbegin(), it.value().cend(), [&](const Pending &file) {
            return placeNow(m_target, file, this, &reason).isEmpty();
        });
        if (moved != it.value().cend()) {
            for (const Pending &file : it.value())
                report->refused.append(file.name + QStringLiteral(": ")
                                       + (&file == &*moved ? reason : withRefusedRecord()));
            continue;
        }
        Planned &planned = plans[it.key()];
        for (const Pending &file : it.value())
            planned.files.append({file.temporary, file.path,
                                  QFileInfo::exists(file.path) ? file.temporary + QStringLiteral(".old") : QString()});
        if (!journal.plan(planned.files, &planned.record)) {
            report->error = tr("Cannot write in \"%1\": %2").arg(QDir::toNativeSeparators(m_target), systemReason())
                            + QLatin1Char('\n') + tr("Nothing was imported.");
            return false;
        }
    }
    // The plans on the disk before the first file is placed: after a power
    // cut the clean-up finds every record to complete or undo.
    if (!plans.isEmpty() && !journal.flush()) {
        report->error = tr("Cannot write in \"%1\": %2").arg(QDir::toNativeSeparators(m_target), systemReason())
                        + QLatin1Char('\n') + tr("Nothing was imported.");
        return false;
    }
    QStringList placedIn;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (failedKeys.contains(it.key())) {
            for (const Pending &file : it.value())
                report->refused.append(file.name + QStringLiteral(": ") + withRefusedRecord());
            continue;
        }
        if (!plans.contains(it.key()))
            continue;
        const Planned &planned = plans.value(it.key());
        QString error;
        if (!placeRecord(m_target, planned.files, it.value(), this, journal, planned.record, &error)) {
            report->refused.append(error);
            continue;
        }
        for (const Pending &file : it.value()) {
            report->extracted.append(file.name);
            const QString folder = QFileInfo(file.path).path();
            if (!placedIn.contains(folder))
                placedIn.append(folder);
        }
    }
    // The new names on the disk before the replaced files go with the
    // journal.
    for (const QString &folder : std::as_const(placedIn)) {
        if (!journal.flushFolder(folder)) {
            report->error = tr("The imported files in \"%1\" may not be on the disk yet: %2")
                                .arg(QDir::toNativeSeparators(folder), systemReason());
            return false;
        }
    }
    return report->refused.isEmpty();
}
