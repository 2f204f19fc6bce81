#pragma once

#include <QList>
#include <QString>

#include <functional>

// The running-application check of AppHelper: the program does not run
// beside another program of its family, nor twice. Processes come from
// ProcessList::current(); names are compared ignoring case, with or without
// ".exe". Warnings go through AppHelper::warningMessage. GUI thread only.
namespace AppHelper {

// The image name of every running process, one entry per process.
QList<QString> getRunningApps();

// The running processes of the given programs ("Name" or "Name.exe", each
// also found as "Named.exe"), one entry per process in the list's order. The
// first process of this program itself (application name + ".exe") is passed
// over, so naming the program itself finds only a second instance.
QList<QString> findRunningApps(QList<QString> names);

// Told the programs in the way while the start-up check waits for them, once
// when the wait begins and again whenever they change; an empty list when the
// wait is over.
using WaitingForApps = std::function<void(const QList<QString> &programs)>;

// The start-up check: when programs of the list run, waits at most `rounds`
// rounds of about one second each (processing events), looking again every
// poll of the process list, and lets the program start as soon as none
// runs; when some still run after the last round, shows one warning naming
// each program in the way once and returns true. False when the program may
// start. `givenUp`, when set, is asked before each look: once it says true
// the wait ends there, the waiting is told it is over, and the check returns
// true without a warning (the program is asked to end meanwhile).
bool checkAndCloseIfAppsRunning(QList<QString> names, int rounds, const WaitingForApps &waiting = {},
                                const std::function<bool()> &givenUp = {});

// The found processes with every program named once, in the order first met.
QList<QString> distinctPrograms(const QList<QString> &processes);

// True, after a warning, when at least two processes of the program run.
bool checkNumberOfApps(QString name);

// How many processes have the image name; whether any has it.
int appsRunnning(QString name);
bool isAppRunnning(QString name);
// The same question without the external process-list tool where the
// system allows it.
bool applicationIsRunning(QString name);

// Forcibly ends every process of the image name; nothing is reported.
void closeApp(QString name);

} // namespace AppHelper
