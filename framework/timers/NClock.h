#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>

// The wall clock of everything that paces or measures real time in
// milliseconds: the sample clocks of the virtual devices, the devices'
// throughput meters and watchdog, record names, pause lengths and the record
// writers' own clock. Reading time here rather than from QDateTime lets a test
// install a source it steps by hand, so nothing has to sleep.
//
// The source is process-wide. Replace it only while no other thread reads the
// clock (tests set it up before they start the objects under test).
class NClock
{
public:
    // Milliseconds since 1970-01-01T00:00:00 UTC.
    static qint64 currentMSecsSinceEpoch();
    // currentMSecsSinceEpoch() as a local date and time.
    static QDateTime currentDateTime();

    // Replaces the source of currentMSecsSinceEpoch(); an empty function
    // restores the system clock.
    static void setSource(std::function<qint64()> msSinceEpoch);
    // True while a replacement source is installed.
    static bool isReplaced();
};
