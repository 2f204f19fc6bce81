/*
 * Holds what the platform process lists share: the installed list, name matching, and waiting.
 * hasProcess() asks the list's own imageNames() and compares through sameImage(), so a derived
 * class need only supply the names. wait() keeps events running, which means other code of the
 * application can run before it returns.
 */
#include "ProcessList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

ProcessList *installedList = nullptr;

// The view points into the caller's string, which must outlive it.
QStringView withoutExe(const QString &name)
{
    QStringView view(name);
    if (view.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        view.chop(4);
    return view;
}

} // namespace

bool ProcessList::hasProcess(const QString &imageName)
{
    const QList<QString> names = imageNames();
    for (const QString &name : names) {
        if (sameImage(name, imageName))
            return true;
    }
    return false;
}

int ProcessList::roundMilliseconds() const
{
    return 1000;
}

int ProcessList::pollMilliseconds() const
{
    return 100;
}

void ProcessList::wait(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Without an application object there are no events to process, so a plain sleep does.
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    // A local loop, so the application stays responsive while a sibling
    // program that is closing gets its time to go.
    QEventLoop loop;
    // The loop is the timer's context object, so the quit cannot reach a loop that is already
    // gone.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}

ProcessList &ProcessList::current()
{
    if (installedList)
        return *installedList;
    static const std::unique_ptr<ProcessList> platformList = createPlatformList();
    return *platformList;
}

ProcessList *ProcessList::install(ProcessList *list)
{
    ProcessList *previous = installedList;
    installedList = list;
    return previous;
}

bool ProcessList::sameImage(const QString &listed, const QString &name)
{
    if (listed.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    // "Harvenst.exe" loses its last four characters and so matches "harvenst".
    return withoutExe(listed).compare(withoutExe(name), Qt::CaseInsensitive) == 0;
}
