#pragma once

#include <QCoreApplication>
#include <QString>

class ExportJob;
class QWidget;

// The text data file of the record open on the records page, written on a
// worker: a day at 250 Hz is a text of hundreds of megabytes, minutes of
// work at several channels. 0.3 s after the file is chosen a window names it
// and tells how much of the record is written, with Cancel; the file is
// written beside its place and put there only complete, so Cancel, a failure
// and the end of the program leave none. Written, it is shown in its folder;
// failed, a box names the record and the reason.
class RecordTdfExport
{
    Q_DECLARE_TR_FUNCTIONS(RecordTdfExport)
public:
    RecordTdfExport() = delete;

    // "Export to TDF" for the record at recordPath: asks for the file (the
    // record's path with its final ".edf" replaced by ".tdf" proposed),
    // refuses one of the record's own files, a link to one or a folder with
    // a warning (a text data file of the record's name may be made while
    // there is none), then start(). The job, or null when nothing started.
    static ExportJob *exportToTdf(QWidget *parent, const QString &recordPath);

    // Writes the samples of recordPath as they are stored (without the
    // record filters) into tdfPath; the job, a child of parent, or null
    // when the record cannot be read (told in a box). GUI thread; the
    // record should be open already, as the page's is, or opening it here
    // reads it through.
    static ExportJob *start(QWidget *parent, const QString &recordPath, const QString &tdfPath);
};
