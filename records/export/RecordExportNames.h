#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Names of the files the exports of an open record write beside it, and the
// guard that keeps an export from writing over the record itself: a chosen
// file that is one of the record's own files is refused with a warning.
class RecordExportNames
{
    Q_DECLARE_TR_FUNCTIONS(RecordExportNames)
public:
    RecordExportNames() = delete;

    // recordPath with its final ".edf" or ".bdf" (any case) replaced by
    // `replacement`; a path without either suffix gets the replacement
    // appended, so the proposal never names the record itself.
    static QString replaceRecordSuffix(const QString &recordPath, const QString &replacement);

    // True when `chosen` is one of the files of the record at recordPath: the
    // record file, its settings and other files named after the whole file
    // name ("rec.edf.settings"), or a file the recording and the analysis
    // keep beside it under its base name (".edf", ".bdf", ".raw.bdf", ".tdf",
    // ".zvd", ".log", "-bp.csv", "-bp.csv.settings"). Names are compared
    // ignoring case, in the record's folder with links resolved.
    static bool isRecordFile(const QString &recordPath, const QString &chosen);

    // isRecordFile for any of the records; when it holds, warns the user
    // (naming the file) and returns true.
    static bool refuseRecordFile(const QStringList &recordPaths, const QString &chosen);
};
