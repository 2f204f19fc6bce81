#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>

// The program's two clocks, behind one seam so that a test can install
// sources it steps by hand and nothing has to sleep.
//
// The monotonic clock measures every interval: the virtual devices' pacing,
// the devices' throughput meters and watchdog, the reconnect delays, pause
// lengths, where a sample or a mark lies in a record. It moves forward at the
// pace of real time only, from an arbitrary origin, and never follows a
// change of the system's date and time. It goes on while the machine is
// suspended (CLOCK_BOOTTIME on Linux): a record that spans a suspend lasts as
// long as it ran, the time asleep in it as a stretch not recorded, and what
// is marked after the wake lies at its true time.
//
// The wall clock only dates things: a record's start in its header, name and
// log, and the times a user reads.
//
// The sources are process-wide. Replace them only while no other thread reads
// the clocks (tests set them up before they start the objects under test).
class NClock
{
public:
    // Wall clock: milliseconds since 1970-01-01T00:00:00 UTC.
    static qint64 currentMSecsSinceEpoch();
    // currentMSecsSinceEpoch() as a local date and time.
    static QDateTime currentDateTime();
    // Monotonic clock: milliseconds since an arbitrary origin.
    static qint64 monotonicMs();

    // Replaces the sources of currentMSecsSinceEpoch() and monotonicMs();
    // empty functions restore the system's clocks.
    static void setSource(std::function<qint64()> msSinceEpoch, std::function<qint64()> monotonicMs);
    // True while a replacement source is installed.
    static bool isReplaced();
};
