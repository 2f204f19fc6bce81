#include "ModifiersAtPress.h"

#include <QKeyEvent>

ModifiersAtPress::Event ModifiersAtPress::eventOf(const QKeyEvent &event, Qt::KeyboardModifiers held)
{
    return Event{event.key(), held, event.isAutoRepeat(), event.nativeScanCode() != 0 ? event.timestamp() : 0};
}

bool ModifiersAtPress::pressed(const Event &event)
{
    const auto hold = m_holds.find(event.key);
    const bool known = hold != m_holds.end();
    if (event.autoRepeat) {
        if (known && hold->state == State::Up)
            hold->state = State::Repeating;
        return false;
    }
    // Stamped with the last release's time: that release was a repeat's.
    if (known && hold->state != State::Down && event.time != 0 && event.time == hold->upAt) {
        hold->state = State::Repeating;
        return false;
    }
    m_holds.insert(event.key, Hold{State::Down, event.held});
    return true;
}

std::optional<Qt::KeyboardModifiers> ModifiersAtPress::atRelease(const Event &event) const
{
    if (event.autoRepeat)
        return std::nullopt;
    const auto hold = m_holds.constFind(event.key);
    if (hold == m_holds.cend() || hold->state == State::Up)
        return event.held; // no press seen: the release alone tells
    if (hold->state == State::Repeating)
        return std::nullopt;
    return event.held | hold->atPress;
}

std::optional<Qt::KeyboardModifiers> ModifiersAtPress::take(const Event &event)
{
    const std::optional<Qt::KeyboardModifiers> ends = atRelease(event);
    if (event.autoRepeat)
        return ends;
    // Kept after the release: a press stamped with its time is the key
    // repeating, not pressed again.
    Hold &hold = m_holds[event.key];
    hold.state = State::Up;
    hold.atPress = {};
    hold.upAt = event.time;
    return ends;
}
