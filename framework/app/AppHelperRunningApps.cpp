#include "AppHelperRunningApps.h"

#include "AppHelper.h"
#include "ProcessList.h"

#include <QCoreApplication>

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
        if (!ownInstancePassed && ProcessList::sameImage(process, ownImage)) {
            ownInstancePassed = true;
            continue;
        }
        for (const QString &candidate : std::as_const(candidates)) {
            if (ProcessList::sameImage(process, candidate)) {
                found.append(process);
                break;
            }
        }
    }
    return found;
}

bool checkAndCloseIfAppsRunning(QList<QString> names, int rounds)
{
    QList<QString> found = findRunningApps(names);
    if (found.isEmpty())
        return false;
    // A sibling that is closing (or this program's previous run) gets its
    // time to go; only what still runs after the last round counts.
    ProcessList &processes = ProcessList::current();
    for (int round = 0; round < rounds; ++round) {
        processes.waitRound();
        found = findRunningApps(names);
    }
    if (found.isEmpty())
        return false;

    const QString text = generic("Cannot start because") + QLatin1Char(' ')
                         + (found.size() == 1 ? generic("this app is already running")
                                              : generic("these apps are already running"))
                         + QStringLiteral(":\n") + found.join(QLatin1Char('\n'));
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
