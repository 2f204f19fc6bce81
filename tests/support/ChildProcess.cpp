#include "ChildProcess.h"

#include "SettingsSaves.h"
#include "ValueDisposal.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <csignal>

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

} // namespace kavtest
