/*
 * Writes down each file step before passing it on to ZipFileSteps, so a step that fails is in the
 * list too. The object installs itself and puts the earlier steps back when it goes, so nested
 * ones must go in reverse order.
 */
#include "NotingFileSteps.h"

#include <QFileInfo>
#include <QMutexLocker>

NotingFileSteps::NotingFileSteps() : m_before(ZipFileSteps::install(this)) {}

NotingFileSteps::~NotingFileSteps()
{
    ZipFileSteps::install(m_before);
}

void NotingFileSteps::note(const QString &step, const QString &path)
{
    const QMutexLocker locker(&m_lock);
    // Keeps the last part of the path alone: "/tmp/a/b.zip" is noted as "b.zip".
    m_steps.append(step + QLatin1Char(' ') + QFileInfo(path).fileName());
}

// Returns a copy made under the lock, so the caller's list stays as it is while a transfer goes on
// noting.
QStringList NotingFileSteps::steps() const
{
    const QMutexLocker locker(&m_lock);
    return m_steps;
}

int NotingFileSteps::createNew(int folder, const QString &name)
{
    note(QStringLiteral("create"), name);
    return ZipFileSteps::createNew(folder, name);
}

bool NotingFileSteps::link(int folder, const QString &existing, const QString &name)
{
    note(QStringLiteral("link"), name);
    return ZipFileSteps::link(folder, existing, name);
}

bool NotingFileSteps::rename(int folder, const QString &from, const QString &to)
{
    note(QStringLiteral("rename"), to);
    return ZipFileSteps::rename(folder, from, to);
}

bool NotingFileSteps::remove(int folder, const QString &name)
{
    note(QStringLiteral("remove"), name);
    return ZipFileSteps::remove(folder, name);
}

bool NotingFileSteps::flush(int fd, const QString &path)
{
    note(QStringLiteral("flush"), path);
    return ZipFileSteps::flush(fd, path);
}

bool NotingFileSteps::flushFolder(int folder, const QString &path)
{
    note(QStringLiteral("flush folder"), path);
    return ZipFileSteps::flushFolder(folder, path);
}
