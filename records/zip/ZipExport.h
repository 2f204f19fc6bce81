#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The export of records into a zip archive, without the user interface.
// Entry names are the files' paths relative to the records folder, in UTF-8.
// The archive is written under a temporary name beside it and, once on the
// disk, takes its own name, replacing an archive of that name in one step,
// only when every file went in whole, so a failed export leaves no archive
// and no temporary file, and the archive it replaces stays until then. The
// temporary file is named in a journal (ZipJournal) beside it first: an
// export ended with the program leaves nothing that the next start or
// export does not remove. Only regular files (or links to them) go in, each
// as long as it was when it was opened: a FIFO would hold the export in
// open() and a device never ends. The files left out are named with the
// reason.
class ZipExport
{
    Q_DECLARE_TR_FUNCTIONS(ZipExport)
public:
    struct File
    {
        QString path;  // the file on disk
        QString entry; // its name in the archive
    };

    ZipExport() = delete;

    // The files of the records (".edf" paths): each record's group
    // (RecordGroup) as far as the names end with a record extension, under
    // the record's folder relative to recordsFolder. Records outside the
    // records folder go in at the top level.
    static QList<File> recordFiles(const QString &recordsFolder, const QStringList &recordPaths);
    // Told the bytes read of the files so far and of all of them, after each
    // block; false stops the export.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // Writes the archive; false with *error naming the file and the reason.
    // *leftOut gets "path: reason" of each file that is not a regular file;
    // when no file is left to write, nothing is written and the export fails.
    // Stopped by `progress`, it is false with an empty *error, and nothing
    // is left behind either. The journal goes beside the archive, and a
    // signpost to it into `journalFolder` (the records folder, which the
    // start sweeps) when that is another folder. What earlier exports ended
    // with the program left in either folder is removed first.
    static bool write(const QString &archivePath, const QList<File> &files, QString *error,
                      QStringList *leftOut, const Progress &progress = {}, const QString &journalFolder = {});
};
