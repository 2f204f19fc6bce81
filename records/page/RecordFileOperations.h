#pragma once

#include "RecordGroup.h"

#include <QCoreApplication>
#include <QString>

class Experiment;
class QWidget;

// The file steps behind opening, converting and saving records on the records
// page, kept apart from the page so they can be driven without it. Questions
// and warnings go through the application's message boxes.
//
// GUI thread only.
class RecordFileOperations
{
    // Its texts are the records page's.
    Q_DECLARE_TR_FUNCTIONS(PageKavrolinthViewRecord)

public:
    // Where a copy of fileName goes in folder: its own name while that is
    // free, else the name the tree's copy would take ("rec.edf" ->
    // "rec (1).edf", "rec (2).edf", ...). A name whose settings file is left
    // there without its record, or that a copy under way is making, is not
    // free. folder may lack its trailing slash.
    static QString copyTarget(const QString &folder, const QString &fileName);

    // Whether a file chosen in the open dialog is to be copied into the
    // records folder, and what happens otherwise.
    static QString copyQuestion();

    // What a copy of the record file takes: the record and, when it has one,
    // its settings file (the record path + ".settings", written first as
    // the last change left it), so a copied record keeps its peaks and
    // segments. False, with *error naming it, when a file of the copy is
    // there already. The copy itself runs on a worker
    // (RecordGroup::copyFiles), since a day-long record takes seconds.
    static bool planCopy(const QString &source, const QString &target, RecordGroup::Transfer *transfer,
                         QString *error);

    // The EDF path of a text data file: only the file's suffix changes
    // ("ECG.TDF" -> "ECG.edf"; a folder named "x.tdf" stays as it is).
    static QString edfPathFor(const QString &tdfPath);

    // Where the conversion of a text data file goes beside it:
    // edfPathFor() while that name is free, else a free name beside it as
    // copyTarget() gives, so a record's own file ("R.edf" beside its text
    // data export "R.tdf") is never replaced.
    static QString conversionTarget(const QString &tdfPath);
    // Whether the file at path lies in folder or in a folder below it
    // (through links too).
    static bool liesIn(const QString &path, const QString &folder);
    // A record made to be viewed once goes, with what the page wrote
    // beside it: the record (its data let go off this thread) and its
    // pulse ranges at once, its settings file after the writes asked of it
    // before, so none of them puts it back.
    static void removeViewedOnce(const QString &recordPath);

    // Makes the analysis's filtered signal permanent: in place for an empty
    // target (the record is replaced only once the copy is complete, so a
    // failure leaves it as it was), else as a new record at target whose
    // settings file goes with it, written by the settings writer
    // (SettingsSaves) while the window goes on: its failure reaches the
    // analysis's saveFailed, or SettingsSaves::saveFailed once the analysis
    // is gone. False when nothing was saved; *error says why, naming the
    // file. The analysis's filters are reset once the record is saved, since
    // the saved signal holds them. The provider is spent then: reopen the
    // record at its path.
    // A target on another file system than the filtered copy is not
    // written: false with *otherFileSystem set, and nothing changed, for a
    // caller that copies the filtered copy beside the target on a worker and
    // then calls saveCopied.
    static bool saveFiltered(Experiment *experiment, const QString &target, QString *error = nullptr,
                             bool *otherFileSystem = nullptr);
    // saveFiltered(target) once the analysis's filtered copy at `copiedFrom`
    // was copied to `copied`, beside target. False as saveFiltered, and
    // when the analysis's filters changed since the copy was begun; `copied`
    // is the caller's to remove when the record was not saved.
    static bool saveCopied(Experiment *experiment, const QString &copied, const QString &copiedFrom,
                           const QString &target, QString *error = nullptr);

    // The settings file that belongs to a record file.
    static QString settingsPathOf(const QString &recordPath);
    // What tells that the settings file of a record just saved under a new
    // name could not be written, naming the file and the reason.
    static QString analysisNotWrittenText(const QString &settingsPath, const QString &reason);

private:
    // The analysis follows its saved record: filters reset, and for a new
    // record its settings file written beside it.
    static bool followSaved(Experiment *experiment, bool inPlace, const QString &target);
};
