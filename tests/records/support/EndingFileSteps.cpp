/*
 * Kills a process in the middle of a zip transfer, so that a test can look at what is left on the
 * disk. EndingFileSteps counts the transfer's own file steps and raises SIGKILL before the chosen
 * one; endAtRename() has the kernel stop a rename instead. The kernel filters hold for the rest of
 * the process's life, so they belong in a child. runTransferInChild() sets up the filter first,
 * then the steps, and then runs the work.
 */
#include "EndingFileSteps.h"

#include <cerrno>
#include <csignal>
#include <cstddef>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

void EndingFileSteps::step()
{
    // The count is raised before it is compared, so 0 never matches. With 3, two steps are made
    // and the third is not, as the callers count before they act. Flushes are not counted. SIGKILL
    // cannot be caught, so no destructor tidies up.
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
// System call numbers differ between architectures, so the filters compare this before they look
// at a number.
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif

} // namespace

namespace recordstest {

bool forbidLinksAndUnnamedFiles()
{
#if defined(__x86_64__) || defined(__aarch64__)
    // The kernel's own bit of O_TMPFILE, which without O_DIRECTORY's is
    // found in no other open.
    constexpr unsigned kTmpFileBit = 020000000;
    // The last two numbers of a conditional jump say how many instructions to skip when the test
    // holds and when it does not. link() skips 9 and lands on EPERM; openat() skips 2 and loads
    // its third argument. The #else lines repeat a test just to keep the number of instructions,
    // and so the jumps, the same.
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
    // An unprivileged process may install a filter only after PR_SET_NO_NEW_PRIVS, hence this
    // order.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

bool endAtRename()
{
#if defined(__x86_64__) || defined(__aarch64__)
    // The kernel's refusal comes as SIGSYS, taken here for the kill the
    // tests count.
    struct sigaction action {};
    action.sa_handler = [](int) { ::raise(SIGKILL); };
    // Set before the filter: a trapped call without the handler would end the process by SIGSYS,
    // not SIGKILL.
    if (::sigaction(SIGSYS, &action, nullptr) != 0)
        return false;
    // The three rename calls skip 3, 2 and 1 instructions to the trap at the end; other calls
    // reach the ALLOW just before it.
    const sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_rename
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 3, 0),
#endif
#ifdef __NR_renameat
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 2, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), const_cast<sock_filter *>(filter)};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

ChildEnd runTransferInChild(const std::function<void()> &work, int endBefore, bool withoutLinks)
{
    return kavtest::runInChild([&] {
        if (withoutLinks && !forbidLinksAndUnnamedFiles())
            ::_exit(3);
        // Lives only while this function runs, so work() must be done with its file steps when it
        // returns.
        EndingFileSteps steps(endBefore);
        ZipFileSteps::install(&steps);
        work();
    });
}

} // namespace recordstest
