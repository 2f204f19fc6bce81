#pragma once

#include "TemporaryFileSteps.h"

#include <functional>

// The file steps of whole-file writes and of the notes of their temporaries
// as the program takes them, but on a file system that numbers its files
// anew at each mount where told (a stick's FAT or exFAT), and running a
// function once, just before the first removal the clean-up of the notes
// makes in a folder it opened: what someone else on the machine might do at
// that moment, after the clean-up looked. Installs itself while it lives.
class HookedTemporarySteps : public TemporaryFileSteps
{
public:
    explicit HookedTemporarySteps(bool lastingNumbers, std::function<void()> beforeFirstRemoval = {});
    ~HookedTemporarySteps() override;
    HookedTemporarySteps(const HookedTemporarySteps &) = delete;
    HookedTemporarySteps &operator=(const HookedTemporarySteps &) = delete;

    bool removeIn(int folder, const QByteArray &name) override;
    bool lastingNumbers(int fd) override;

private:
    bool m_lastingNumbers = true;
    std::function<void()> m_beforeFirstRemoval;
    TemporaryFileSteps *m_before = nullptr;
};
