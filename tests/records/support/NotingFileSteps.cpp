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
    m_steps.append(step + QLatin1Char(' ') + QFileInfo(path).fileName());
}

QStringList NotingFileSteps::steps() const
{
    const QMutexLocker locker(&m_lock);
    return m_steps;
}

int NotingFileSteps::createNew(const QString &path)
{
    note(QStringLiteral("create"), path);
    return ZipFileSteps::createNew(path);
}

bool NotingFileSteps::link(const QString &existing, const QString &name)
{
    note(QStringLiteral("link"), name);
    return ZipFileSteps::link(existing, name);
}

bool NotingFileSteps::rename(const QString &from, const QString &to)
{
    note(QStringLiteral("rename"), to);
    return ZipFileSteps::rename(from, to);
}

bool NotingFileSteps::remove(const QString &path)
{
    note(QStringLiteral("remove"), path);
    return ZipFileSteps::remove(path);
}

bool NotingFileSteps::flush(int fd, const QString &path)
{
    note(QStringLiteral("flush"), path);
    return ZipFileSteps::flush(fd, path);
}

bool NotingFileSteps::flushFolder(const QString &folder)
{
    note(QStringLiteral("flush folder"), folder);
    return ZipFileSteps::flushFolder(folder);
}
