#pragma once

#include <QSemaphore>

#include <atomic>

namespace recordstest {

// Holds the worker of the first file transfer (FileTransferJob) that has
// copied something, at that step, until resume() or until the transfer is
// told to stop (Cancel, or its job going); for its life, which must span
// the transfers' own.
class HeldCopy
{
public:
    HeldCopy();
    ~HeldCopy();
    HeldCopy(const HeldCopy &) = delete;
    HeldCopy &operator=(const HeldCopy &) = delete;

    // Waits, turning the event loop, until a worker is held; false when
    // none is after 20 s.
    bool reached();
    void resume();

private:
    std::atomic<bool> m_held{false};
    QSemaphore m_reached;
    QSemaphore m_resume;
};

} // namespace recordstest
