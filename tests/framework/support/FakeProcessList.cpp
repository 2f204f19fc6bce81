#include "FakeProcessList.h"

FakeProcessList::FakeProcessList(QList<QString> imageNames)
    : m_names(std::move(imageNames))
    , m_previous(ProcessList::install(this))
{
}

FakeProcessList::~FakeProcessList()
{
    ProcessList::install(m_previous);
}

void FakeProcessList::setImageNamesAfterRound(int round, QList<QString> imageNames)
{
    m_namesAfterRound.insert(round, std::move(imageNames));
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

void FakeProcessList::waitRound()
{
    ProcessList::waitRound();
    ++m_rounds;
    const auto scheduled = m_namesAfterRound.constFind(m_rounds);
    if (scheduled != m_namesAfterRound.constEnd())
        m_names = *scheduled;
}
