/*
 * Answers process questions on Windows in two ways. Listing and ending go through the system's
 * command-line tools, run by runTool(), which blocks the calling thread without processing events.
 * The test for a single name starts no tool: it walks the process ids and asks each process for
 * the name of its main module.
 */
#include "ProcessList.h"

#include "TasklistParser.h"

#include <QProcess>

#include <windows.h>
#include <psapi.h>

namespace {

// Applies to the start and to the finish separately, so one tool can hold its caller for about a
// minute.
constexpr int kToolTimeoutMs = 30000;

// Runs a system tool and returns what it wrote to its standard output, also
// when it cannot be started or does not end in time (then possibly nothing).
QByteArray runTool(const QString &program, const QList<QString> &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (process.waitForStarted(kToolTimeoutMs))
        process.waitForFinished(kToolTimeoutMs);
    // Read before the kill below, so a tool that ran out of time still yields what it had written.
    const QByteArray output = process.readAllStandardOutput();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Gives the killed tool a moment to go, since the QProcess is destroyed on return.
        process.waitForFinished(1000);
    }
    return output;
}

QString moduleBaseName(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return QString();
    // Stays when the process opens but its modules cannot be read; "<" and ">" are not allowed in
    // Windows file names, so it matches no program.
    QString name = QStringLiteral("<unknown>");
    HMODULE module = nullptr;
    DWORD needed = 0;
    // There is room for one handle only, and that suffices: the first module listed is the program
    // file itself.
    if (EnumProcessModules(process, &module, sizeof(module), &needed)) {
        wchar_t buffer[MAX_PATH] = {};
        const DWORD length = GetModuleBaseNameW(process, module, buffer, MAX_PATH);
        if (length > 0)
            name = QString::fromWCharArray(buffer, int(length));
    }
    CloseHandle(process);
    return name;
}

// The process list of the system tool "tasklist"; the single-name test
// through the process-status functions.
class TasklistProcessList : public ProcessList
{
public:
    QList<QString> imageNames() override
    {
        return TasklistParser::imageNames(
            runTool(QStringLiteral("tasklist"), {QStringLiteral("/NH"), QStringLiteral("/FO"), QStringLiteral("CSV")}));
    }

    bool hasProcess(const QString &imageName) override
    {
        DWORD ids[1024] = {};
        DWORD bytes = 0;
        if (!EnumProcesses(ids, sizeof(ids), &bytes))
            return false;
        // The call reports bytes, not entries: 480 bytes at 4 per id are 120 processes.
        const DWORD count = bytes / sizeof(DWORD);
        for (DWORD i = 0; i < count; ++i) {
            // Id 0 is the system's idle process, which cannot be opened.
            if (ids[i] == 0)
                continue;
            const QString name = moduleBaseName(ids[i]);
            if (!name.isEmpty() && name.compare(imageName, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    void endProcesses(const QString &imageName) override
    {
        runTool(QStringLiteral("taskkill"), {QStringLiteral("/im"), imageName, QStringLiteral("/f")});
    }
};

} // namespace

std::unique_ptr<ProcessList> ProcessList::createPlatformList()
{
    return std::make_unique<TasklistProcessList>();
}
