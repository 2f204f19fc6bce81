#pragma once

#include <QString>

namespace recordstest {

// A long record that costs next to nothing to make: a plain EDF file (as
// another writer's, stored unnegated) of `channels` signals at `rate`, one
// data record a second, whose first `signalSeconds` hold a 1 Hz sine of
// 400 uV with a 1 mV spike each second, and whose rest is a hole in the file
// the system reads as zeros (a flat line). False when it cannot be written.
bool writeSparseRecord(const QString &path, double hours, int rate, int channels = 1, int signalSeconds = 60);

} // namespace recordstest
