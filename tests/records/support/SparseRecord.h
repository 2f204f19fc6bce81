#pragma once

#include <QString>

namespace recordstest {

// A plain EDF record of one flat channel "ECG" (microvolts, 1 s data
// records), whose samples are a hole in the file: two days at 2000 Hz are
// written at once and take a header's room on the disk, while a reader sees
// the whole record. Rate in Hz, length in whole seconds; false when the file
// cannot be written.
bool writeSparseRecord(const QString &path, int rate, qint64 seconds);

} // namespace recordstest
