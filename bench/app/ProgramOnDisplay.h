// The built program on a virtual X display, watched as a user sees it: when
// its main window is mapped, when that window first shows painted content,
// and how long the screen meanwhile shows nothing of the program at all.
//
// The benchmark runs itself again under xvfb-run, in a process namespace of
// its own where the machine allows one (as the program test does), so that a
// copy of the program open elsewhere neither delays nor disturbs it.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct _XDisplay;

class ProgramOnDisplay
{
public:
    // Returns at once when the caller already runs on the benchmark's own
    // display; otherwise runs argv again there and exits with its result.
    static void runOnOwnDisplay(int argc, char **argv);
    // Milliseconds of the monotonic clock.
    static double now();
    // The program to measure: the first argument that is not a number, else
    // the program built beside the benchmark.
    static QString programFrom(int argc, char **argv);
    static int runsFrom(int argc, char **argv, int fallback);
    // The environment of a first start: HOME and the documents folder in home.
    static QProcessEnvironment environmentWithHome(const QString &home);
    static double median(std::vector<double> values);
    // /proc/loadavg, for the figures' context.
    static QByteArray machineLoad();

    ProgramOnDisplay();
    ~ProgramOnDisplay();
    ProgramOnDisplay(const ProgramOnDisplay &) = delete;
    ProgramOnDisplay &operator=(const ProgramOnDisplay &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    struct Shown
    {
        unsigned long window = 0;
        double mapped = -1;  // ms of now()
        double painted = -1; // ms of now()
    };
    // Waits until a main window of the program ("Kavrolinth" and its
    // version as the title) other than `except` is mapped and painted, at
    // most until `deadline` (ms of now()). `alive` is asked between looks;
    // false ends the wait.
    Shown waitForMainWindow(double deadline, unsigned long except = 0,
                            const std::function<bool()> &alive = {});

    // Looks at the whole screen from now until the main window other than
    // `except` is painted, and keeps the longest time the screen showed
    // nothing but black. Returns that window, as waitForMainWindow.
    Shown waitWatchingScreen(double deadline, unsigned long except, double *longestBlack,
                             const std::function<bool()> &alive = {});

    // The share of sampled pixels that are not black, 0 to 1.
    double litShare(unsigned long window);
    // Asks the window to close, as a window manager's close button does.
    void close(unsigned long window);
    // Whether the window is a main window of the program, mapped.
    bool isMainWindow(unsigned long window);

private:
    unsigned long mainWindowMapped(unsigned long except);

    _XDisplay *m_display = nullptr;
    unsigned long m_root = 0;
};
