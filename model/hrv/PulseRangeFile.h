#pragma once

#include "PulseRangeSample.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;
struct RRSeries;

// One line of a pulse-range file: the time from the record start and the
// range of the period that ended then.
struct PulseRangeLine
{
    qint64 elapsedMs = 0;
    PulseRangeSample sample;
};

// Writes "seconds;max;min\r\n" (seconds = elapsedMs / 1000, truncated), UTF-8.
// The live file of a recording and the analysis file share this line.
void writePulseRangeLine(QIODevice *device, qint64 elapsedMs, const PulseRangeSample &sample);

// The pulse-range file of a record's analysis: one line per 60 s of accepted
// RR intervals, with no header.
class PulseRangeFile
{
public:
    // A period closes once more than this many ms of intervals are collected.
    static constexpr qint64 PeriodMs = 60000;

    // The analysis file of the record at edfPath: the record's settings path
    // (edfPath + ".settings") with the record's ".edf" suffix replaced by
    // "-bp.csv", so X.edf has X-bp.csv.settings beside it. ".edf" elsewhere in
    // the path (a folder, the middle of the name) is left alone. A record
    // without that suffix (X.bdf) gets "-bp.csv" before ".settings"
    // (X.bdf-bp.csv.settings), so the file is never the record's settings
    // file itself.
    static QString analysisFilePath(const QString &edfPath);

    // The periods of a series of RR intervals in ms (rejected ones negative,
    // skipped without advancing the time), through a PulseRangeCalculator:
    // a line each time the collected intervals pass PeriodMs, and one for
    // what is left at the end. The ranges follow the calculator's
    // process-wide blood-pressure switch.
    static QList<PulseRangeLine> periods(const QList<int> &rrMarkedMs);
    // The periods of a record's series, from its millisecond intervals: the
    // unit the series was shown in makes no difference to the file.
    static QList<PulseRangeLine> periods(const RRSeries &series);

    // The lines of `periods` written to a device open for writing.
    static void write(QIODevice *device, const QList<PulseRangeLine> &lines);
    // Replaces the file at path with the lines in one step; false when it
    // cannot be written (the old file, if any, is then left as it was).
    static bool writeFile(const QString &path, const QList<PulseRangeLine> &lines);

    // The samples of a file's content: lines split at "\r\n", fields at ";"
    // (empty ones dropped); a line of three or more fields gives {max: the
    // second, min: the third} (a field that is not a number gives 0), other
    // lines are skipped. The time is not kept.
    static QList<PulseRangeSample> parse(const QByteArray &content);
    // parse() of the file at path; empty when it cannot be read.
    static QList<PulseRangeSample> readFile(const QString &path);
};
