#pragma once

#include "ZipFileSteps.h"

// A zip transfer's file steps made as the program makes them, on file
// systems that answer as a stick's does: no owners and modes of their own
// (every file the mount's, often with mode 777) and files numbered anew at
// each mount. Installed while it lives.
class StickFileSteps : public ZipFileSteps
{
public:
    StickFileSteps();
    ~StickFileSteps() override;

    FileSystem fileSystem(int fd) override;

private:
    ZipFileSteps *m_before = nullptr;
};
