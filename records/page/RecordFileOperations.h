#pragma once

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
    enum class Outcome { Done, Declined, Failed };

    // Where a copy of fileName goes in folder: its own name while that is
    // free, else the name with "(n)" before its suffix, n = 2, 3, ...
    // ("rec.edf" -> "rec(2).edf", "rec.bdf" -> "rec(2).bdf"). folder may
    // lack its trailing slash.
    static QString copyTarget(const QString &folder, const QString &fileName);

    // Copies the record file and, when there is one, its settings file (the
    // record path + ".settings"), so a copied record keeps its peaks and
    // segments. On failure nothing of the copy is left and *error says why.
    static bool copyRecord(const QString &source, const QString &target, QString *error = nullptr);

    // The EDF path of a text data file: only the file's suffix changes
    // ("ECG.TDF" -> "ECG.edf"; a folder named "x.tdf" stays as it is).
    static QString edfPathFor(const QString &tdfPath);

    // Converts the text data file to EDF beside it. An existing EDF file of
    // that name is replaced only after the user agreed (Declined keeps it).
    // Failed has been reported to the user. *edfPath gets the EDF path.
    static Outcome convertTdf(const QString &tdfPath, QString *edfPath, QWidget *parent = nullptr);

    // Makes the analysis's filtered signal permanent: in place for an empty
    // target (the record is replaced only once the copy is complete, so a
    // failure leaves it as it was), else as a new record at target whose
    // settings file goes with it. False when nothing was saved, or when the
    // new record was saved but its settings file could not be written (the
    // analysis then names that file); *error says why, naming the file. The
    // analysis's filters are reset once the record is saved, since the saved
    // signal holds them. The provider is spent then: reopen the record at its
    // path.
    static bool saveFiltered(Experiment *experiment, const QString &target, QString *error = nullptr);

    // The settings file that belongs to a record file.
    static QString settingsPathOf(const QString &recordPath);
};
