#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class QuaZip;

// The import of a zip archive of records into a folder, without the user
// interface: open the archive, list its records (by record key and suffix,
// marking those that would replace files), switch the code page its entry
// names are read with, and extract.
//
// Only the listed entries are extracted: files with a record extension whose
// names stay inside the target folder (ZipPathGuard) and that are no
// symbolic links. Every file is written to a temporary name beside its place
// and renamed into place once all files of its record were read whole, so a
// failed or cut import leaves no half file and no half-replaced record. A
// file is replaced only when it existed at the last listing (the user saw
// "Override"). An entry that inflates beyond the size its header declares,
// or does not match its checksum, is refused; an import whose files would not
// fit the free space is refused before anything is written.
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

    struct Report
    {
        QStringList extracted;  // entry names
        QStringList refused;    // "name: reason"
        int skipped = 0;        // entries without a record extension
        QString error;          // why nothing (more) was extracted
        // A text for the user: refusals, skipped count, error; empty when
        // everything listed was extracted and nothing was skipped.
        QString text() const;
    };

    ZipImport();
    ~ZipImport();
    ZipImport(const ZipImport &) = delete;
    ZipImport &operator=(const ZipImport &) = delete;

    // Opens the archive for reading with UTF-8 entry names. False with
    // *error when it cannot be read as a zip archive.
    bool open(const QString &archivePath, QString *error);
    // The same over a device (not owned; open or not).
    bool open(QIODevice *device, QString *error);
    void close();

    // The code page of entry names ("UTF-8", "IBM866"); takes effect at the
    // next listing.
    void setCodec(const QByteArray &name);
    QByteArray codecName() const;

    // Re-reads the entries and returns the HTML list of records shown for
    // confirmation.
    QString list(const QString &targetFolder);
    // Extracts into the folder of the last listing.
    bool extract(Report *report);

    QStringList importEntries;                  // every entry name, in archive order
    QMap<QString, QStringList> importSuffixes;  // record key -> suffixes, in archive order
    QMap<QString, bool> importOverrides;        // record key -> some file of it exists
    const QList<Entry> &entries() const { return m_entries; }
    // "name: reason" of every entry with a record extension that the last
    // listing refused.
    QStringList refusals() const;

    // The record key and listed suffix of an entry name with a record
    // extension ("a/rec.raw.bdf" -> "a/rec", "bdf"); false for other names.
    static bool keyOf(const QString &name, QString *key, QString *suffix);

private:
    std::unique_ptr<QuaZip> m_zip;
    QString m_target;
    QList<Entry> m_entries;
    QSet<QString> m_existing; // files that existed at the listing
};
