#include "ChildProcess.h"

#include "SettingsSaves.h"
#include "ValueDisposal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// True once no other thread of this process is on a core. A child forked
// while another thread held a lock of the allocator would wait for it for
// ever: glibc's allocator takes its locks around a fork, the sanitizers'
// allocator of this compiler does not.
bool otherThreadsAsleep()
{
    const QString self = QString::number(::syscall(SYS_gettid));
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        if (task == self)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QByteArray line = stat.readAll();
        // The state follows the name, which is in brackets and may hold any.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'R')
            return false;
    }
    return true;
}

// The background work of the libraries done, and no other thread running.
void quiet()
{
    ValueDisposal::settle();
    SettingsSaves::settleAll();
    QThreadPool::globalInstance()->waitForDone();
    for (int tries = 0; tries < 1000 && !otherThreadsAsleep(); ++tries)
        QThread::usleep(1000);
}

// Reading the symbols of a sanitizer build takes a while on a busy machine,
// but not minutes; a test must end.
constexpr int kDebuggerLimitMs = 180000;

// What the program wrote on `channel` that the test has not read, left there
// for the test: a message built whether or not the test fails must not take
// from it what the test reads next.
QByteArray unread(QProcess &program, QProcess::ProcessChannel channel)
{
    const QProcess::ProcessChannel before = program.readChannel();
    program.setReadChannel(channel);
    const QByteArray bytes = program.peek(program.bytesAvailable());
    program.setReadChannel(before);
    return bytes;
}

// An account too long for a failure message, which the test framework cuts
// short: on the test's error output, whole.
void tell(const QString &account)
{
    const QByteArray text = account.toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    if (!text.endsWith('\n'))
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

QString outputs(QProcess &program, const QByteArray &said)
{
    const QByteArray output = said + unread(program, QProcess::StandardOutput);
    const QByteArray errors = unread(program, QProcess::StandardError);
    QString text;
    if (program.processChannelMode() == QProcess::MergedChannels || errors.isEmpty()) {
        text = output.isEmpty() ? QStringLiteral("it wrote nothing\n")
                                : QStringLiteral("the last lines it wrote:\n") + kavtest::lastLines(output);
    } else {
        text = QStringLiteral("the last lines of its output:\n") + kavtest::lastLines(output)
               + QStringLiteral("the last lines of its error output:\n") + kavtest::lastLines(errors);
    }
    return text;
}

} // namespace

namespace kavtest {

ChildEnd runInChild(const std::function<void()> &work)
{
    quiet();
    const pid_t child = ::fork();
    if (child < 0)
        return ChildEnd::Failed;
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Completed : ChildEnd::Failed;
}

QString threadStacks(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return QStringLiteral("no stack of the program was taken: gdb is missing (Debian package gdb)\n");
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.setStandardInputFile(QProcess::nullDevice());
    debugger.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-iex"),
                         QStringLiteral("set debuginfod enabled off"), QStringLiteral("-p"), QString::number(pid),
                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    if (!debugger.waitForStarted(kDebuggerLimitMs))
        return QStringLiteral("no stack of the program was taken: gdb did not start (%1)\n").arg(debugger.errorString());
    const bool ended = debugger.waitForFinished(kDebuggerLimitMs);
    QString stacks = QStringLiteral("the stacks of its threads (gdb):\n");
    const QList<QByteArray> lines = debugger.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("[New LWP"))
            stacks += QString::fromLocal8Bit(line) + QLatin1Char('\n');
    }
    if (!ended) {
        debugger.kill();
        debugger.waitForFinished();
        stacks += QStringLiteral("(gdb did not finish within %1 s)\n").arg(kDebuggerLimitMs / 1000);
    }
    return stacks;
}

QString lastLines(const QByteArray &text, int count)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString last;
    for (qsizetype i = qMax<qsizetype>(0, lines.size() - count); i < lines.size(); ++i)
        last += QString::fromLocal8Bit(lines.at(i)) + QLatin1Char('\n');
    return last;
}

QString howItEnded(QProcess &program, const QByteArray &said)
{
    if (program.error() == QProcess::FailedToStart)
        return QStringLiteral("the program did not start: %1\n").arg(program.errorString());
    // The toolkit gives the signal's number as the exit code of a crash.
    const QString how = program.exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("the program was ended by signal %1 (%2)")
                                  .arg(program.exitCode())
                                  .arg(QString::fromLocal8Bit(::strsignal(program.exitCode())))
                            : QStringLiteral("the program ended with exit code %1").arg(program.exitCode());
    return how + QLatin1Char('\n') + outputs(program, said);
}

bool endedWithZero(QProcess &program, const QByteArray &said)
{
    if (program.state() == QProcess::NotRunning && program.error() != QProcess::FailedToStart
        && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
        return true;
    tell(howItEnded(program, said));
    return false;
}

QString giveUp(QProcess &program, const QString &why, const QByteArray &said)
{
    if (program.state() == QProcess::NotRunning) {
        tell(why + QLatin1Char('\n') + howItEnded(program, said));
        return why + QStringLiteral(": how the program ended is told above");
    }
    // Before anything else reaches the program: where it is now is what the
    // test gave up on.
    const QString stacks = threadStacks(program.processId());
    program.kill();
    program.waitForFinished();
    tell(why + QLatin1Char('\n') + stacks + outputs(program, said));
    return why + QStringLiteral(": the program's stacks and last lines are told above");
}

bool waitForEnd(QProcess &program, int milliseconds, QString *failure, const QByteArray &said)
{
    if (program.waitForFinished(milliseconds) || program.state() == QProcess::NotRunning)
        return true;
    *failure = giveUp(program, QStringLiteral("the program did not end within %1 s").arg(milliseconds / 1000.0), said);
    return false;
}

} // namespace kavtest
