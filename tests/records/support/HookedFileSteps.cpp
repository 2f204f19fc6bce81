/*
 * Runs a given function once before the first link, rename or remove; the steps installed before
 * come back at the end, so nested objects must go in reverse order.
 */
#include "HookedFileSteps.h"

#include <utility>

HookedFileSteps::HookedFileSteps(std::function<void()> beforeFirstStep)
    : m_beforeFirstStep(std::move(beforeFirstStep)), m_before(ZipFileSteps::install(this))
{
}

HookedFileSteps::~HookedFileSteps()
{
    ZipFileSteps::install(m_before);
}

void HookedFileSteps::step()
{
    // Emptied before it is called, so file steps made inside the function do not run it again.
    if (m_beforeFirstStep)
        std::exchange(m_beforeFirstStep, nullptr)();
}

bool HookedFileSteps::link(int folder, const QString &existing, const QString &name)
{
    step();
    return ZipFileSteps::link(folder, existing, name);
}

bool HookedFileSteps::rename(int folder, const QString &from, const QString &to)
{
    step();
    return ZipFileSteps::rename(folder, from, to);
}

bool HookedFileSteps::remove(int folder, const QString &name)
{
    step();
    return ZipFileSteps::remove(folder, name);
}
