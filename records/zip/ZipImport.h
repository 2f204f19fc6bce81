#pragma once

#include "FilesInUse.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BlockReadFile;
class QIODevice;
class QThread;
class QuaZip;
class ZipJournal;
class ZipPathGuard;
struct QuaZipFileInfo64;

// The import of a zip archive of records into a folder, without the user
// interface: open the archive, list its records (by record key and suffix,
// marking those that would replace files) and every entry it will not
// import with the reason, switch the code page its entry names are read
// with, and extract.
//
// Only the listed entries are extracted: files with a record extension whose
// names stay inside the target folder (ZipPathGuard) and that are no symbolic
// links. The place of each file is checked again when it is written and when
// it is renamed into place, so a folder of the target swapped for a link
// while the user was asked cannot lead a file out of it. Every file is
// written to a temporary name beside its place (with the mode any new file of
// the user gets) and renamed into place once all files of its record were
// read whole and are on the disk, so a failed or cut import leaves no half
// file and no half-replaced record, nor does a power cut after it. A record's
// existing files are replaced only when the last listing marked it
// "Override". An entry that inflates beyond the size its header declares, or
// does not match its checksum, is refused; an import whose files would not
// fit the free space (their declared sizes summed without overflow) is
// refused before anything is written. A record a running recording writes, or
// an export or another import is busy with (FilesInUse), is refused whole, at
// the listing and again as its files are put in place; while the import runs,
// its own records are held the same way.
//
// The temporary files, the backups of replaced files and the placing of
// each record are written down first in the import's journal (ZipJournal):
// an import stopped halfway leaves nothing behind, and one ended with the
// program is completed or undone, record by record, by the next start or
// the next transfer into the folder.
class ZipImport
{
    Q_DECLARE_TR_FUNCTIONS(ZipImport)
public:
    struct Entry
    {
        QString name;       // as decoded with the current code page
        qint64 size = 0;    // uncompressed, as the header declares
        QString key;        // record key; empty when not listed
        QString suffix;     // listed suffix
        QString path;       // where it would be written; empty when refused
        QString refusal;    // why it is not extracted, for entries that would be listed
        bool directory = false;
    };

    // A file read out of the archive, waiting under a temporary name beside
    // its place.
    struct Pending
    {
        QString temporary;
        QString path;
        QString name;
    };

    struct Report
    {
        QStringList extracted;  // entry names
        QStringList refused;    // "name: reason", every entry not imported
        QString error;          // why nothing (more) was extracted
        bool stopped = false;   // told to stop: nothing extracted
        // A text for the user: the error and the refusals; empty when every
        // entry was extracted.
        QString text() const;
    };

    ZipImport();
    ~ZipImport();
    ZipImport(const ZipImport &) = delete;
    ZipImport &operator=(const ZipImport &) = delete;
    // An import listed on a worker is handed over whole, its archive open.
    ZipImport(ZipImport &&other) noexcept;
    ZipImport &operator=(ZipImport &&other) noexcept;
    // Gives the archive file it opened by name to `thread`, which uses the
    // import from now on.
    void moveToThread(QThread *thread);

    // Opens the archive for reading with UTF-8 entry names. False with
    // *error when it is no regular file or cannot be read as a zip archive.
    bool open(const QString &archivePath, QString *error);
    // The same over a device (not owned; open or not).
    bool open(QIODevice *device, QString *error);
    void close();
    bool isOpen() const { return m_zip != nullptr; }

    // The code page of entry names ("UTF-8", "IBM866"); takes effect at the
    // next listing.
    void setCodec(const QByteArray &name);
    QByteArray codecName() const;

    // Told every 1024 entries the entries read and the archive's count of
    // them; false stops the listing.
    using Progress = std::function<bool(qint64 read, qint64 total)>;
    // Re-reads the entries for an import into the folder: importEntries,
    // importSuffixes, importOverrides and entries(). False with *error, and
    // nothing listed, when the archive's list of files cannot be read to its
    // end or `progress` stopped it. Any thread, one at a time.
    bool listEntries(const QString &targetFolder, QString *error = nullptr, const Progress &progress = {});
    // The last listing as HTML: the records ("Override" before those that
    // replace files, their files' kinds after them in `kindsColour`), then
    // the entries that will not be imported, each with its reason.
    QString html(const QString &kindsColour = QStringLiteral("#999")) const;
    // listEntries() and html() in one.
    QString list(const QString &targetFolder, const QString &kindsColour = QStringLiteral("#999"));
    // The words the listing puts before a record that replaces files, and
    // over the entries it will not import.
    static QString overrideText();
    static QString notImportedText();
    // The ".edf" paths of the records of the target folder that the import
    // replaces files of (those the last listing marked "Override"): whoever
    // holds one open lets it go before extract().
    QStringList replacedRecords() const;
    // Told the bytes extracted so far and of all the listed files, after
    // each block; false stops the import before any file is put in place.
    using ExtractProgress = std::function<bool(qint64 done, qint64 total)>;
    // Extracts into the folder of the last listing. Stopped by `progress`,
    // it is false with nothing extracted, no file left behind and
    // report->stopped set.
    bool extract(Report *report, const ExtractProgress &progress = {});
    // For tests: runs on the extracting thread after the first block of
    // the first file was written.
    std::function<void()> whileExtracting;
    // For tests: runs once every file was read, before any is put in place.
    std::function<void()> beforePlacing;
    // For tests: runs on the listing's thread before the entries are read.
    std::function<void()> whileListing;

    QStringList importEntries;                  // every entry name, in archive order
    QMap<QString, QStringList> importSuffixes;  // record key -> suffixes, in archive order
    QMap<QString, bool> importOverrides;        // record key -> some file of it exists
    const QList<Entry> &entries() const { return m_entries; }
    // "name: reason" of every entry the last listing will not import.
    QStringList refusals() const;

    // The record key and listed suffix of an entry name with a record
    // extension ("a/rec.raw.bdf" -> "a/rec", "bdf"; the pulse-range files
    // "a/rec-bp.csv" -> "a/rec", "bp.csv"); false for other names.
    static bool keyOf(const QString &name, QString *key, QString *suffix);
    // Why an entry whose record a running recording writes is not imported,
    // naming the file held.
    static QString beingRecorded(const QString &heldFile);
    // The same for a record held for `use`.
    static QString inUse(const QString &heldFile, FilesInUse::Use use);

private:
    bool openZip(QIODevice *device, QString *error);
    bool readEntries(const QString &targetFolder, QString *error, const Progress &progress);
    void listEntry(const QuaZipFileInfo64 &info, ZipPathGuard &guard, QSet<QString> &seen);
    static QString recordPathOf(const Entry &entry);
    void refuseRecordsBeingRecorded();
    bool extractHeld(Report *report, const ExtractProgress &progress, ZipJournal &journal, qint64 needed);

    std::unique_ptr<BlockReadFile> m_file; // the archive opened by name
    std::unique_ptr<QuaZip> m_zip;
    QString m_target;
    QList<Entry> m_entries;
};
