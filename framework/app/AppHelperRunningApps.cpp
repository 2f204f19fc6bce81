/*
 * Finds running programs by image name and holds back the start of this one while others of a
 * given list run. The process list is read anew from ProcessList::current() for each look, and
 * ProcessList::sameImage decides whether two names match. In checkAndCloseIfAppsRunning,
 * findRunningApps yields the processes in the way and distinctPrograms cuts them to one entry per
 * program for the callback and the warning. The search repeats until nothing is found, the time is
 * used up or the caller gives up.
 */
#include "AppHelperRunningApps.h"

#include "AppHelper.h"
#include "ProcessList.h"

#include <QCoreApplication>

#include <algorithm>

namespace AppHelper {

namespace {

const QString kExe = QStringLiteral(".exe");

QString generic(const char *text)
{
    return QCoreApplication::translate("Generic", text);
}

} // namespace

QList<QString> getRunningApps()
{
    return ProcessList::current().imageNames();
}

QList<QString> findRunningApps(QList<QString> names)
{
    QList<QString> candidates;
    for (QString name : std::as_const(names)) {
        // "Editor" and "Editor.exe" both end up as the candidates "Editor.exe" and "Editord.exe".
        if (name.endsWith(kExe))
            name.chop(kExe.size());
        candidates.append(name + kExe);
        candidates.append(name + QStringLiteral("d.exe"));
    }
    const QString ownImage = QCoreApplication::applicationName() + kExe;

    QList<QString> found;
    bool ownInstancePassed = false;
    const QList<QString> running = getRunningApps();
    for (const QString &process : running) {
        // The first process with the own name is taken for this program and skipped; a second one
        // goes on to the candidates like any other.
        if (!ownInstancePassed && ProcessList::sameImage(process, ownImage)) {
            ownInstancePassed = true;
            continue;
        }
        for (const QString &candidate : std::as_const(candidates)) {
            if (ProcessList::sameImage(process, candidate)) {
                found.append(process);
                // A process that matches two candidates, as when a name is given twice, is still
                // listed once.
                break;
            }
        }
    }
    return found;
}

QList<QString> distinctPrograms(const QList<QString> &processes)
{
    QList<QString> programs;
    for (const QString &process : processes) {
        const bool known = std::any_of(programs.cbegin(), programs.cend(), [&process](const QString &program) {
            return ProcessList::sameImage(program, process);
        });
        if (!known)
            programs.append(process);
    }
    return programs;
}

bool checkAndCloseIfAppsRunning(QList<QString> names, int rounds, const WaitingForApps &waiting,
                                const std::function<bool()> &givenUp)
{
    QList<QString> found = findRunningApps(names);
    if (found.isEmpty())
        return false;
    // A sibling that is closing (or this program's previous run, after a
    // restart) gets its time to go: the rounds are the longest wait, and the
    // program starts as soon as nothing of the list runs any more.
    ProcessList &processes = ProcessList::current();
    // Negative values count as 0, which leaves no time to wait. Multiplying in 64 bits keeps large
    // values from overflowing.
    const qint64 budget = qint64(std::max(rounds, 0)) * std::max(processes.roundMilliseconds(), 0);
    // At least 1, or waited would not grow and the loop would not end. With 3 rounds of 1000 ms
    // and a poll of 400 ms, the steps are seven of 400 and a last one of 200.
    const int poll = std::max(1, std::min(processes.pollMilliseconds(), processes.roundMilliseconds()));
    QList<QString> told;
    const auto tell = [&waiting, &told](const QList<QString> &programs) {
        // told starts empty, so the closing tell({}) stays silent when no wait was announced.
        if (waiting && programs != told) {
            told = programs;
            waiting(programs);
        }
    };
    const auto gaveUp = [&givenUp] { return givenUp && givenUp(); };
    for (qint64 waited = 0; waited < budget && !gaveUp();) {
        tell(distinctPrograms(found));
        const int step = int(std::min<qint64>(poll, budget - waited));
        processes.wait(step);
        waited += step;
        // The caller may have given up during the wait, so it is asked again before the process
        // list is read once more.
        if (gaveUp())
            break;
        found = findRunningApps(names);
        if (found.isEmpty())
            break;
    }
    // Comes before the returns and the warning, so the caller hears that the wait is over on every
    // way out of it.
    tell({});
    if (found.isEmpty())
        return false;
    if (gaveUp())
        return true;

    const QList<QString> programs = distinctPrograms(found);
    const QString text = generic("Cannot start because") + QLatin1Char(' ')
                         + (programs.size() == 1 ? generic("this app is already running")
                                                 : generic("these apps are already running"))
                         + QStringLiteral(":\n") + programs.join(QLatin1Char('\n'));
    warningMessage(text, QString(), QMessageBox::Warning);
    return true;
}

bool checkNumberOfApps(QString name)
{
    if (!name.endsWith(kExe))
        name += kExe;
    int count = 0;
    const QList<QString> running = getRunningApps();
    for (const QString &process : running) {
        if (!ProcessList::sameImage(process, name))
            continue;
        // This program's own process counts too. Returning at the second match keeps it to one
        // warning.
        if (++count == 2) {
            // The Russian text is its own source text; it is looked up as UTF-8.
            const QString text = name + QStringLiteral(" уже запущено.");
            warningMessage(QCoreApplication::translate("Generic", text.toUtf8().constData()), QString(),
                           QMessageBox::Warning);
            return true;
        }
    }
    return false;
}

int appsRunnning(QString name)
{
    int count = 0;
    const QList<QString> running = getRunningApps();
    for (const QString &process : running) {
        // The name is compared as given; the "d.exe" form that findRunningApps adds is not tried
        // here.
        if (ProcessList::sameImage(process, name))
            ++count;
    }
    return count;
}

bool isAppRunnning(QString name)
{
    return appsRunnning(name) > 0;
}

bool applicationIsRunning(QString name)
{
    return ProcessList::current().hasProcess(name);
}

void closeApp(QString name)
{
    ProcessList::current().endProcesses(name);
}

} // namespace AppHelper
