#pragma once

#include "ZipFileSteps.h"

#include <functional>

// A zip transfer's file steps made as the program makes them, but running a
// function once, just before the first step that links, renames or removes
// a file: what someone else on the machine might do at that moment, after
// the transfer or clean-up looked at the file. Installed while it lives.
class HookedFileSteps : public ZipFileSteps
{
public:
    explicit HookedFileSteps(std::function<void()> beforeFirstStep);
    ~HookedFileSteps() override;

    bool link(int folder, const QString &existing, const QString &name) override;
    bool rename(int folder, const QString &from, const QString &to) override;
    bool remove(int folder, const QString &name) override;

private:
    void step();

    std::function<void()> m_beforeFirstStep;
    ZipFileSteps *m_before = nullptr;
};
