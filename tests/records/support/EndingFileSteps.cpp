#include "EndingFileSteps.h"

#include "SettingsSaves.h"
#include "ValueDisposal.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

void EndingFileSteps::step()
{
    if (++m_count == m_endBefore)
        ::raise(SIGKILL);
}

int EndingFileSteps::createNew(int folder, const QString &name)
{
    step();
    return ZipFileSteps::createNew(folder, name);
}

bool EndingFileSteps::link(int folder, const QString &existing, const QString &name)
{
    step();
    return ZipFileSteps::link(folder, existing, name);
}

bool EndingFileSteps::rename(int folder, const QString &from, const QString &to)
{
    step();
    return ZipFileSteps::rename(folder, from, to);
}

bool EndingFileSteps::remove(int folder, const QString &name)
{
    step();
    return ZipFileSteps::remove(folder, name);
}

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif

// link() and linkat() fail with EPERM, an open with O_TMPFILE with
// EOPNOTSUPP, as on a file system without either.
bool forbidLinksAndUnnamedFiles()
{
#if defined(__x86_64__) || defined(__aarch64__)
    // The kernel's own bit of O_TMPFILE, which without O_DIRECTORY's is
    // found in no other open.
    constexpr unsigned kTmpFileBit = 020000000;
    const sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_link
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 9, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 9, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 8, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 2, 0),
#ifdef __NR_open
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 3, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 3, 0),
#endif
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // openat(dirfd, path, flags)
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JA, 1, 0, 0),
        // open(path, flags)
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFileBit, 0, 2),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), const_cast<sock_filter *>(filter)};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

} // namespace

namespace recordstest {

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

ChildEnd runTransferInChild(const std::function<void()> &work, int endBefore, bool withoutLinks)
{
    quiet();
    const pid_t child = ::fork();
    if (child < 0)
        return ChildEnd::Failed;
    if (child == 0) {
        if (withoutLinks && !forbidLinksAndUnnamedFiles())
            ::_exit(3);
        EndingFileSteps steps(endBefore);
        ZipFileSteps::install(&steps);
        work();
        // No exit handlers: they belong to the parent.
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Completed : ChildEnd::Failed;
}

} // namespace recordstest
