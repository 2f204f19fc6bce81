#pragma once

#include "TemporaryFileSteps.h"

// The file steps of whole-file writes and of the notes of their temporaries,
// ending the process before the n-th one as a kill at that moment would (for
// a write run in a child process, kavtest::runInChild), and, without unnamed
// files, refused those as exFAT and vfat refuse them (EOPNOTSUPP). Installs
// itself while it lives.
class EndingTemporarySteps : public TemporaryFileSteps
{
public:
    // endBefore 0: never.
    EndingTemporarySteps(int endBefore, bool unnamedFiles);
    ~EndingTemporarySteps() override;

    int createUnnamed(const QString &folder) override;
    int createNew(const QString &path) override;
    bool name(int fd, const QString &path) override;
    bool rename(const QString &from, const QString &to) override;
    bool place(const QString &from, const QString &to) override;
    bool remove(const QString &path) override;
    bool flush(int fd) override;

    // The steps taken so far.
    int steps() const { return m_count; }

private:
    void step();

    int m_endBefore = 0;
    bool m_unnamedFiles = true;
    int m_count = 0;
    TemporaryFileSteps *m_before = nullptr;
};
