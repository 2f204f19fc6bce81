/*
 * Keeps the process names in memory, where listing, ending and waiting all work on the same list.
 * wait counts itself before it looks up a scheduled list, so key 1 takes effect as the first wait
 * ends.
 */
#include "FakeProcessList.h"

#include <QCoreApplication>

FakeProcessList::FakeProcessList(QList<QString> imageNames)
    : m_names(std::move(imageNames))
    , m_previous(ProcessList::install(this))
{
}

FakeProcessList::~FakeProcessList()
{
    ProcessList::install(m_previous);
}

void FakeProcessList::setImageNamesAfterWait(int wait, QList<QString> imageNames)
{
    m_namesAfterWait.insert(wait, std::move(imageNames));
}

QList<QString> FakeProcessList::imageNames()
{
    ++m_listings;
    return m_names;
}

void FakeProcessList::endProcesses(const QString &imageName)
{
    m_ended.append(imageName);
    m_names.removeIf([&imageName](const QString &name) { return sameImage(name, imageName); });
}

void FakeProcessList::wait(int milliseconds)
{
    if (m_realWaiting)
        ProcessList::wait(milliseconds);
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    ++m_waits;
    m_waited += milliseconds;
    // Only an exact wait number replaces the list; a replacement also overrides earlier removals
    // by endProcesses.
    const auto scheduled = m_namesAfterWait.constFind(m_waits);
    if (scheduled != m_namesAfterWait.constEnd())
        m_names = *scheduled;
}
