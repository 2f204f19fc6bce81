/*
 * Turns a text of key steps into key events with made-up timestamps and sends them to a window.
 * play() reads a step and moves the clock on, and send() updates the held modifiers and delivers
 * the event synchronously, so one is handled before the next is made. The clock is shared by all
 * players, the modifiers and repeat count belong to one.
 */
#include "HeldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>

namespace kavtest {

namespace {

constexpr quint64 kRepeatDelayMs = 660;
constexpr quint64 kRepeatIntervalMs = 40;

// The window system's clock: it only goes on, from one player to the next,
// as the keyboard's state does.
quint64 s_time = 5'000'000;

Qt::KeyboardModifier modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

// X11 key codes are 8 and above; the value only has to be the window
// system's own kind.
quint32 scanCodeOf(int key)
{
    // Key_1 is 0x31, so it gives 8 + 49 = 57.
    return 8 + quint32(key & 0xff);
}

} // namespace

void HeldKeys::send(bool press, int key, bool autoRepeat)
{
    const Qt::KeyboardModifier modifier = modifierOf(key);
    // Changed before the event is built: a Ctrl press already carries ControlModifier, its release
    // no longer does.
    if (modifier != Qt::NoModifier)
        m_held.setFlag(modifier, press);
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, m_held, scanCodeOf(key), 0, 0, QString(),
                    autoRepeat);
    event.setTimestamp(s_time);
    QCoreApplication::sendEvent(m_window, &event);
}

bool HeldKeys::play(const QString &steps)
{
    for (const QString &step : steps.split(QStringLiteral(", "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.size() < 2)
            return false;
        const QString name = words.at(0);
        const int key = name == QLatin1String("Ctrl")  ? int(Qt::Key_Control)
                        : name == QLatin1String("Alt") ? int(Qt::Key_Alt)
                                                       : QKeySequence::fromString(name)[0].key();
        // Steps before an unreadable one have been sent by now.
        if (key == 0 || key == Qt::Key_unknown)
            return false;
        const QString what = words.at(1);
        if (what == QLatin1String("down") || what == QLatin1String("up")) {
            s_time += 100;
            if (what == QLatin1String("down"))
                m_repeats = 0;
            send(what == QLatin1String("down"), key, false);
        } else if (what == QLatin1String("repeats") && words.size() == 3) {
            for (int i = words.at(2).toInt(); i > 0; --i) {
                // "1 repeats 3" after a press adds 660, 40 and 40 ms.
                s_time += m_repeats == 0 ? kRepeatDelayMs : kRepeatIntervalMs;
                // Alternate leaves the first pair after a press unflagged and flags the second.
                const bool flagged = m_flags == Flags::All || (m_flags == Flags::Alternate && m_repeats % 2 == 1);
                ++m_repeats;
                send(false, key, flagged);
                send(true, key, flagged);
            }
        } else {
            return false;
        }
    }
    return true;
}

} // namespace kavtest
