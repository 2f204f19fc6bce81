#pragma once

#include <QList>
#include <QString>

#include <memory>

// The running processes of the machine, for the running-application check.
// The application uses the platform implementation; a test installs one of
// its own with the processes it wants.
//
// Image names are program file names as the system lists them: "Harvenst.exe"
// on Windows, "Harvenst" (or the ".exe" name of a program run through a
// Windows layer) on Linux. GUI thread only.
class ProcessList
{
public:
    virtual ~ProcessList() = default;

    // The image name of every running process, one entry per process, in the
    // system's order. Empty when the system cannot be asked.
    virtual QList<QString> imageNames() = 0;

    // Whether a process has that image name (ignoring case), asked without
    // an external tool where the system offers one; by default from
    // imageNames().
    virtual bool hasProcess(const QString &imageName);

    // Forcibly ends every process of that image name; nothing is reported.
    virtual void endProcesses(const QString &imageName) = 0;

    // How long one waiting round of the start-up check lasts at most, during
    // which the application goes on processing its events.
    virtual int roundMilliseconds() const;
    // How often the start-up check looks again while it waits, so that it
    // goes on as soon as the program in its way has ended.
    virtual int pollMilliseconds() const;

    // Waits that long while pending events are processed.
    virtual void wait(int milliseconds);

    // The installed implementation, else the platform one.
    static ProcessList &current();
    // Makes `list` current (nullptr: the platform one again) and returns the
    // one installed before. Not owned.
    static ProcessList *install(ProcessList *list);

    // The implementation for the platform the program is built for.
    static std::unique_ptr<ProcessList> createPlatformList();

    // Whether a listed image name is the given program name: equal ignoring
    // case, also when only one of them ends in ".exe".
    static bool sameImage(const QString &listed, const QString &name);
};
