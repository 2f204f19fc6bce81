#include "ProcFolderList.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <signal.h>
#include <sys/types.h>

namespace {

QString lastPathPart(QString path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 ? path.mid(cut + 1) : path;
}

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(4096);
}

} // namespace

ProcFolderList::ProcFolderList(QString procRoot, unsigned int userId)
    : m_root(std::move(procRoot)), m_userId(userId)
{
}

long long ProcFolderList::realUserId(const QByteArray &status)
{
    // "Uid:" followed by the real, effective, saved and file-system ids.
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool isNumber = false;
        const long long id = fields.isEmpty() ? -1 : fields.first().toLongLong(&isNumber);
        return isNumber && id >= 0 ? id : -1;
    }
    return -1;
}

// The program file name of one process. A Windows program run through a
// compatibility layer is known by its ".exe" name in its first argument;
// other programs by their executable, which can be read for the user's own
// processes; the kernel's short command name (at most 15 characters) stands
// in for the rest.
QString ProcFolderList::programName(const QString &procFolder) const
{
    const QByteArray commandLine = readProcFile(procFolder + QStringLiteral("/cmdline"));
    const QString firstArgument = lastPathPart(QString::fromUtf8(commandLine.left(commandLine.indexOf('\0'))));
    if (firstArgument.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return firstArgument;

    QString executable = QFile::symLinkTarget(procFolder + QStringLiteral("/exe"));
    if (!executable.isEmpty()) {
        executable.remove(QStringLiteral(" (deleted)"));
        return lastPathPart(executable);
    }
    const QString command = QString::fromUtf8(readProcFile(procFolder + QStringLiteral("/comm"))).trimmed();
    if (!command.isEmpty())
        return command;
    return firstArgument.trimmed();
}

QList<ProcFolderList::Process> ProcFolderList::listProcesses() const
{
    QList<Process> processes;
    const QList<QString> entries = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 id = entry.toLongLong(&isNumber);
        if (!isNumber || id <= 0)
            continue;
        const QString folder = m_root + QLatin1Char('/') + entry;
        if (realUserId(readProcFile(folder + QStringLiteral("/status"))) != static_cast<long long>(m_userId))
            continue;
        const QString name = programName(folder);
        if (!name.isEmpty())
            processes.append({id, name});
    }
    std::sort(processes.begin(), processes.end(),
              [](const Process &a, const Process &b) { return a.id < b.id; });
    return processes;
}

QList<QString> ProcFolderList::imageNames()
{
    QList<QString> names;
    for (const Process &process : listProcesses())
        names.append(process.name);
    return names;
}

void ProcFolderList::endProcesses(const QString &imageName)
{
    for (const Process &process : listProcesses()) {
        if (sameImage(process.name, imageName))
            ::kill(static_cast<pid_t>(process.id), SIGKILL);
    }
}
