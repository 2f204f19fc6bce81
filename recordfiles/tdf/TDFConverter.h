#pragma once

#include <QObject>
#include <QString>

#include <functional>

class GeneralDataProvider;

// Converts a stored EDF+/BDF+ record into a text data file (".tdf") and back.
// Samples keep their sign both ways, so a record converted there and back
// holds the same physical values, to the 2 decimals of the text.
//
// The output is written completely beside its target and then put in its
// place in one step, so a failed or stopped conversion leaves no half-written
// file and an existing target as it was, and a killed one nothing the next
// start does not remove (ReplacingFile, FileReplace). A target that exists
// as the conversion starts is replaced only when the caller says so.
class TDFConverter : public QObject
{
    Q_OBJECT
public:
    explicit TDFConverter(QObject *parent = nullptr);

    // tdfPath empty: edfPath with ".edf" in its file name replaced by ".tdf"
    // (any case), or edfPath + ".tdf" when that changes nothing. False when
    // the record does not open or has no signals, the target exists and
    // overwrite is not set, or the text file cannot be written.
    static bool EDFtoTDF(const QString &edfPath, const QString &tdfPath, bool overwrite = false);
    // Told the samples written and all of them (of the first channel) before
    // each second, and once more with all of them written before the file
    // takes its place; false to stop, which keeps the file that was there.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // The text data file of `samples` (its channels, rate and length) at
    // tdfPath, on the thread that reads samples. False, with the reason in
    // why (empty when progress stopped it), when it was not written.
    static bool writeTDF(GeneralDataProvider &samples, const QString &tdfPath, bool overwrite,
                         const Progress &progress, QString *why = nullptr);
    // edfPath empty: likewise from ".tdf" to ".edf" (a ".bdf" target gives a
    // BDF+ file). Whole seconds only: rows after the last whole second are
    // dropped; samples are multiplied by scale. False when the text file does
    // not read, holds less than one second, the target exists and overwrite
    // is not set, or the record cannot be written.
    static bool TDFtoEDF(const QString &tdfPath, const QString &edfPath, double scale,
                         bool overwrite = false);
    // The record of the text data file at tdfPath written at edfPath, as
    // TDFtoEDF writes it, on the calling thread, reading the text a second
    // of rows at a time: a day-long file takes a few blocks of memory.
    // progress is told the bytes of the text read and all of them before
    // each second, and once more before the record takes its place; false
    // to stop. False, with the reason in why (empty when progress stopped
    // it), when it was not written; nothing of it is left then.
    static bool writeEDF(const QString &tdfPath, const QString &edfPath, double scale, bool overwrite,
                         const Progress &progress, QString *why = nullptr);
};
