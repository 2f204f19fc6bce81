/*
 * Counts each file step before handing it to the base class, and kills the process just before the
 * chosen one, so the earlier steps have run and that one has not.
 */
#include "EndingTemporarySteps.h"

#include <cerrno>
#include <csignal>

EndingTemporarySteps::EndingTemporarySteps(int endBefore, bool unnamedFiles)
    : m_endBefore(endBefore), m_unnamedFiles(unnamedFiles), m_before(TemporaryFileSteps::install(this))
{
}

EndingTemporarySteps::~EndingTemporarySteps()
{
    // Puts back what install() returned in the constructor, so nested instances must end in
    // reverse order.
    TemporaryFileSteps::install(m_before);
}

void EndingTemporarySteps::step()
{
    // The count is already 1 at the first comparison, so 0 never matches; with 3, two steps run.
    if (++m_count == m_endBefore)
        ::raise(SIGKILL);
}

int EndingTemporarySteps::createUnnamed(const QString &folder)
{
    // A refused call is not counted as a step.
    if (!m_unnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    step();
    return TemporaryFileSteps::createUnnamed(folder);
}

int EndingTemporarySteps::createNew(const QString &path)
{
    step();
    return TemporaryFileSteps::createNew(path);
}

bool EndingTemporarySteps::name(int fd, const QString &path)
{
    step();
    return TemporaryFileSteps::name(fd, path);
}

bool EndingTemporarySteps::rename(const QString &from, const QString &to)
{
    step();
    return TemporaryFileSteps::rename(from, to);
}

bool EndingTemporarySteps::place(const QString &from, const QString &to)
{
    step();
    return TemporaryFileSteps::place(from, to);
}

bool EndingTemporarySteps::remove(const QString &path)
{
    step();
    return TemporaryFileSteps::remove(path);
}

bool EndingTemporarySteps::flush(int fd)
{
    step();
    return TemporaryFileSteps::flush(fd);
}
