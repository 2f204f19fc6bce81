#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kavtest {

// The input of every reading of one settings file, held at one of its
// pieces (SettingsFileReads) as a disk or a stick that stops answering
// holds a reader: the reading that comes to that piece waits there until
// released. Counts the pieces of the file the readings come to, and those
// after the release, which a reading stopped meanwhile never comes to.
// Made and ended while no reading of a settings file runs; its end releases
// a reading still held.
class HeldSettingsRead
{
public:
    // piece: the one held, 0 the first; -1 holds none and only counts.
    explicit HeldSettingsRead(const QString &path, int piece = -1);
    ~HeldSettingsRead();
    HeldSettingsRead(const HeldSettingsRead &) = delete;
    HeldSettingsRead &operator=(const HeldSettingsRead &) = delete;

    // True once a reading holds at the piece (waiting for it a while).
    bool reached();
    // Whether a reading holds at the piece at this moment.
    bool holding() const;
    // Lets the reading held go on, and every later one pass.
    void release();
    int pieces() const;
    int piecesAfterRelease() const;

    // Runs `reading` on a thread of its own with a stop check that turns
    // true once the reading holds at the piece, as a close while it waits
    // for its input; then releases the piece and waits until the reading
    // returns. False when the reading never came to the piece.
    using StopCheck = std::function<bool()>;
    bool stopThere(const std::function<void(const StopCheck &stopped)> &reading);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kavtest
