#pragma once

#include <QString>

namespace recordstest {

// A long record that costs next to nothing to make: a plain EDF file (as
// another writer's, stored unnegated) of `channels` signals "ECG", "ECG2"..
// in microvolts at `rate` Hz, one data record a second, `seconds` long. Its
// first `signalSeconds` hold a 1 Hz sine of 400 uV with a 1 mV spike each
// second; the rest is a hole in the file the system reads as zeros (a flat
// line at 0 uV), so two days at 2000 Hz are written at once and take a
// header's room on the disk while a reader sees the whole record. False
// when the file cannot be written.
bool writeSparseRecord(const QString &path, int rate, qint64 seconds, int signalSeconds = 0, int channels = 1);

} // namespace recordstest
