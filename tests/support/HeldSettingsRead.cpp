/*
 * Counts the pieces read of one settings file and blocks the reading that comes to a chosen piece
 * on a latch. The hook and the object share one state through a shared pointer, so the latch lives
 * as long as a copy of the hook does.
 */
#include "HeldSettingsRead.h"

#include "Latch.h"
#include "SettingsFileReads.h"

#include <QThread>

#include <atomic>

namespace kavtest {

struct HeldSettingsRead::State
{
    QString path;
    int held = -1;
    std::atomic<int> pieces{0};
    std::atomic<int> piecesAfterRelease{0};
    std::atomic<bool> released{false};
    Latch latch;
};

HeldSettingsRead::HeldSettingsRead(const QString &path, int piece) : m_state(std::make_shared<State>())
{
    m_state->path = path;
    m_state->held = piece;
    SettingsFileReads::setHook([state = m_state](const QString &file, qint64) {
        if (file != state->path)
            return;
        if (state->released)
            ++state->piecesAfterRelease;
        // The old value is the piece's index, counted across readings: with held 1 the second
        // piece waits, and -1 matches none.
        if (state->pieces++ == state->held)
            state->latch.hold();
    });
}

HeldSettingsRead::~HeldSettingsRead()
{
    release();
    SettingsFileReads::setHook({});
}

bool HeldSettingsRead::reached()
{
    return m_state->latch.reached();
}

bool HeldSettingsRead::holding() const
{
    return m_state->latch.holding();
}

void HeldSettingsRead::release()
{
    // Set before the latch opens, so that the reading it wakes finds it set at its next piece.
    m_state->released = true;
    m_state->latch.open();
}

bool HeldSettingsRead::stopThere(const std::function<void(const StopCheck &stopped)> &reading)
{
    std::atomic<bool> stop{false};
    const std::unique_ptr<QThread> thread(
        QThread::create([&reading, &stop] { reading([&stop] { return stop.load(); }); }));
    thread->start();
    const bool held = reached();
    // Set before the release, so that the reading going on already finds itself stopped.
    stop = true;
    release();
    thread->wait();
    return held;
}

int HeldSettingsRead::pieces() const
{
    return m_state->pieces;
}

int HeldSettingsRead::piecesAfterRelease() const
{
    return m_state->piecesAfterRelease;
}

} // namespace kavtest
