#pragma once

#include <QList>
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

// A long record as cheap, of one signal "ECG" in microvolts, at a rate an
// integer may not give: `records` data records of `recordSeconds` seconds
// holding `samplesPerRecord` samples each (1000 in 3 s make 1000/3 Hz, 25641
// in 100 s 256.41 Hz). Flat at 0 uV but for a heartbeat whose R apex, 1.2 mV
// high, lies on each sample of `apexes` (ascending, each 0.3 s or more from
// the record's ends), with the Q, S and T waves around it; only the stretches
// of beats are written, the rest is a hole in the file.
bool writeSparseBeats(const QString &path, int samplesPerRecord, int recordSeconds, qint64 records,
                      const QList<qint64> &apexes);

} // namespace recordstest
