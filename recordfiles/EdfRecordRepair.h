#pragma once

#include <QList>
#include <QString>

// Mends EDF+ and BDF+ records whose writer was killed between a record's
// write and the header's record count (a crash, a power cut, kill -9): such a
// file is a record longer than its header says, or ends inside a record, and
// other readers refuse it whole. The repair sets the count to the complete
// records on disk and cuts a partial record off the end, in place; a console
// entry names the file and what changed. Files whose count matches their
// size are not touched, so calling this on every record opened, and on every
// record of the records folder after an unclean exit, costs one header read
// for each sound file.
//
// A file open in the EDF layer (still being recorded, or read) is skipped.
// GUI thread only, like the layer.
class EdfRecordRepair
{
public:
    enum class Outcome {
        Intact,   // the header's count matched the file: nothing changed
        Repaired, // count set to the complete records, a partial tail cut
        Skipped,  // the file is open in this process
        Failed,   // no count can make it readable, or the repair could not write
    };

    struct Result
    {
        QString path;
        Outcome outcome = Outcome::Failed;
        qint64 declaredRecords = 0; // the header's count before, -1 for "unknown"
        qint64 completeRecords = 0;
        qint64 bytesCut = 0;
        QString reason; // why it failed or was skipped, else empty
    };

    // One record file (".edf", ".bdf", ".raw.bdf").
    static Result repairRecord(const QString &path);
    // Every ".edf" and ".bdf" file in the folder and the sub-folders the
    // records tree lists (FolderWalk: linked folders too, each real folder
    // and each file once); the results of the files that were repaired,
    // skipped or failed.
    static QList<Result> repairRecordsInFolder(const QString &folder);
};
