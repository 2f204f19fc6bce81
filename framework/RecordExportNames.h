#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Names of the files the exports of an open record write beside it, and the
// one guard every file the user picks to write goes through before anything
// is written (the exports, the console's save, the conversion of a text data
// file): a chosen file that is one of the files of a record, or a link to
// one, is refused with a warning, as is a folder or another file that is not
// a regular one.
class RecordExportNames
{
    Q_DECLARE_TR_FUNCTIONS(RecordExportNames)
public:
    RecordExportNames() = delete;

    // recordPath with its final ".edf" or ".bdf" (any case) replaced by
    // `replacement`; a path without either suffix gets the replacement
    // appended, so the proposal never names the record itself.
    static QString replaceRecordSuffix(const QString &recordPath, const QString &replacement);

    // True when `chosen`, or the file a link in its place names, is one of
    // the files of the record at recordPath: the record file, its settings
    // and other files named after the whole file name ("rec.edf.settings"),
    // or a file the recording and the analysis keep beside it under its base
    // name (".edf", ".bdf", ".raw.bdf", ".tdf", ".zvd", ".log", "-bp.csv",
    // "-bp.csv.settings"). Names are compared ignoring case, in the record's
    // folder with links resolved. `makes`: the side file of that list the
    // export itself writes (".tdf" for the text data file), which it may
    // write while no file of that name is there.
    static bool isRecordFile(const QString &recordPath, const QString &chosen, const QString &makes = QString());

    // The records in the folder of `chosen` (or of the file a link there
    // names) of which it would be a file by its name: "R.edf" for
    // "R.edf.settings", "R.log" or "R.edf" itself, when "R.edf" is there.
    static QStringList recordsBeside(const QString &chosen);

    // isRecordFile for any of the records given or of recordsBeside(chosen),
    // or a chosen path that is a folder, a FIFO, a device or a socket (a
    // link to one too); when it holds, warns the user (naming the file and
    // why) and returns true.
    static bool refuseRecordFile(const QStringList &recordPaths, const QString &chosen,
                                 const QString &makes = QString());
};
