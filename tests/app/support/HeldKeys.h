#pragma once

#include <QString>
#include <QtGlobal>
#include <Qt>

class QWindow;

namespace kavtest {

// Keys held down on a keyboard, delivered to a window as X11 delivers them:
// after the repeat delay (660 ms) every repeat (one in 40 ms) comes as a
// release and a press stamped with one time. Qt flags such a pair as
// auto-repeated only when it finds the press queued already as it handles
// the release, so on a busy machine some pairs come unflagged.
class HeldKeys
{
public:
    enum class Flags { All, None, Alternate };

    HeldKeys(QWindow *window, Flags flags) : m_window(window), m_flags(flags) {}

    // Steps separated by ", ": "Ctrl down", "Alt down", "1 down", "1 repeats 5"
    // (five repeats of a held key), "Ctrl up", "1 up"; keys as QKeySequence
    // names them (1, B, F12). False for a step it cannot read.
    bool play(const QString &steps);

private:
    void send(bool press, int key, bool autoRepeat);

    QWindow *m_window;
    Flags m_flags;
    Qt::KeyboardModifiers m_held;
    int m_repeats = 0; // repeats sent so far
};

} // namespace kavtest
