/*
 * Installs itself in place of the current file steps, keeps those to put them back at its end, and
 * passes its calls on to the base class.
 */
#include "HookedTemporarySteps.h"

#include <utility>

HookedTemporarySteps::HookedTemporarySteps(bool lastingNumbers, std::function<void()> beforeFirstRemoval)
    : m_lastingNumbers(lastingNumbers), m_beforeFirstRemoval(std::move(beforeFirstRemoval)),
      m_before(TemporaryFileSteps::install(this))
{
}

HookedTemporarySteps::~HookedTemporarySteps()
{
    TemporaryFileSteps::install(m_before);
}

bool HookedTemporarySteps::removeIn(int folder, const QByteArray &name)
{
    // Taken out before it runs, so that a removal made by the hook itself does not run it again.
    if (const std::function<void()> hook = std::exchange(m_beforeFirstRemoval, nullptr))
        hook();
    return TemporaryFileSteps::removeIn(folder, name);
}

bool HookedTemporarySteps::lastingNumbers(int fd)
{
    return m_lastingNumbers && TemporaryFileSteps::lastingNumbers(fd);
}
