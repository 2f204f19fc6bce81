#include "ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The program file name of one process. A Windows program run through a
// compatibility layer is known by its ".exe" name in its first argument;
// other programs by their executable, which can be read for the user's own
// processes; the kernel's short command name (at most 15 characters) stands
// in for the rest.
QString programName(const QString &procFolder)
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

struct Process
{
    qint64 id;
    QString name;
};

QList<Process> listProcesses()
{
    QList<Process> processes;
    const QList<QString> entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 id = entry.toLongLong(&isNumber);
        if (!isNumber || id <= 0)
            continue;
        const QString name = programName(QStringLiteral("/proc/") + entry);
        if (!name.isEmpty())
            processes.append({id, name});
    }
    std::sort(processes.begin(), processes.end(),
              [](const Process &a, const Process &b) { return a.id < b.id; });
    return processes;
}

// The processes of the machine from the kernel's process folders.
class ProcFolderList : public ProcessList
{
public:
    QList<QString> imageNames() override
    {
        QList<QString> names;
        for (const Process &process : listProcesses())
            names.append(process.name);
        return names;
    }

    void endProcesses(const QString &imageName) override
    {
        for (const Process &process : listProcesses()) {
            if (sameImage(process.name, imageName))
                ::kill(static_cast<pid_t>(process.id), SIGKILL);
        }
    }
};

} // namespace

std::unique_ptr<ProcessList> ProcessList::createPlatformList()
{
    return std::make_unique<ProcFolderList>();
}
