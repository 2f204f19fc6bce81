#pragma once

#include <QString>

struct edf_file_info_struct;

// Whether a record file stores its samples negated, as the program's own
// writers always have (every reader of such a file negates back), or in
// the usual polarity of every other writer.
//
// A file is the program's when
// - it is EDF+ or BDF+ with exactly two annotation signals, no technician
//   and no transducer named for any signal: the header every version of the
//   program writes, whatever the file is called or wherever it was moved; or
// - the record log the program keeps while it records (the record's path
//   without ".edf"/".bdf", with ".log") lies beside it and starts with a
//   line of that log, for a record of the program whose header another
//   program rewrote (the log moves with the record in the records tree).
// Every other file keeps the polarity it was stored in. The ".settings" file
// is no sign: the program writes one beside any record it opens.
class RecordPolarity
{
public:
    static bool storesNegated(const edf_file_info_struct &info, const QString &path);
    // The header test alone.
    static bool hasProgramHeader(const edf_file_info_struct &info);
    // The record-log test alone.
    static bool hasRecordLog(const QString &path);
};
