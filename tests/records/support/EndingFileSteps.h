#pragma once

#include "ChildProcess.h"
#include "ZipFileSteps.h"

#include <functional>

// A zip transfer's file steps that end the process before the n-th one, as
// a kill at that moment would; for a transfer run in a child process
// (runTransferInChild).
class EndingFileSteps : public ZipFileSteps
{
public:
    // 0: never.
    explicit EndingFileSteps(int endBefore) : m_endBefore(endBefore) {}

    int createNew(int folder, const QString &name) override;
    bool link(int folder, const QString &existing, const QString &name) override;
    bool rename(int folder, const QString &from, const QString &to) override;
    bool remove(int folder, const QString &name) override;

private:
    void step();

    int m_endBefore = 0;
    int m_count = 0;
};

namespace recordstest {

using kavtest::ChildEnd;

// From now on link() and linkat() fail with EPERM and an open with
// O_TMPFILE with EOPNOTSUPP in this process, as on a file system that makes
// neither (vfat, exFAT): for a child process alone. False when that cannot
// be arranged here.
bool forbidLinksAndUnnamedFiles();

// From now on this process is killed (SIGKILL) as it asks the kernel to
// rename a file, whatever code asks: for a child process alone. False when
// that cannot be arranged here.
bool endAtRename();

// Runs `work` in a child process of this one with EndingFileSteps(endBefore)
// installed. `withoutLinks`: the child's file system, as vfat's, makes no
// hard links and no unnamed files (both refused by the kernel for the child
// alone); Failed when that cannot be arranged here.
ChildEnd runTransferInChild(const std::function<void()> &work, int endBefore, bool withoutLinks);

} // namespace recordstest
