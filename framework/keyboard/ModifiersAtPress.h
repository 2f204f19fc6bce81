#pragma once

#include <QHash>
#include <QtGlobal>
#include <Qt>

#include <optional>

class QKeyEvent;

// Which key presses are presses, and which modifiers each was made with.
//
// A held key repeats. X11 sends every repeat as a release and a press with
// one time stamp; Qt flags the pair as auto-repeated only when it finds the
// press already queued as it handles the release, which a busy machine often
// misses, so an unflagged release may be a repeat's all the same. The press
// that follows gives it away (flagged, or stamped with the release's time):
// from then on the hold counts as ended once, and nothing else of it ends it
// again. One press, held however long, ends one combination: at its real
// release, or at the first repeat that nothing marked as one.
//
// People let Control go a moment before the key about as often as after it
// (and xdotool's "ctrl+1" always does), so the modifiers held at the key's
// release alone would lose half of the combinations: a modifier held when the
// key went down counts as well as one held when it comes up.
//
// One object per source of keys; GUI thread only.
class ModifiersAtPress
{
public:
    // One key event. `time` is the window system's stamp in ms, 0 when there
    // is none; `autoRepeat` what the toolkit says of it.
    struct Event
    {
        int key = 0;
        Qt::KeyboardModifiers held;
        bool autoRepeat = false;
        quint64 time = 0;
    };

    // A key event of the toolkit. Only the window system's own events carry
    // its stamps: made-up ones (a test's) are stamped by the toolkit's clock,
    // where a key pressed again within the same millisecond would pass for a
    // repeat, so they count as unstamped.
    static Event eventOf(const QKeyEvent &event, Qt::KeyboardModifiers held);

    // The key went down; false when it is the key repeating while held.
    bool pressed(const Event &event);
    // The modifiers of the combination that the key's release ends, or none
    // when it ends none (a repeat, or a hold that has already ended one).
    // Asking does not change what the next release is told.
    std::optional<Qt::KeyboardModifiers> atRelease(const Event &event) const;
    // atRelease(), and the hold counts as ended.
    std::optional<Qt::KeyboardModifiers> take(const Event &event);

    // For sources without repeats or time stamps.
    void pressed(int key, Qt::KeyboardModifiers held) { pressed(Event{key, held}); }
    std::optional<Qt::KeyboardModifiers> take(int key, Qt::KeyboardModifiers held) { return take(Event{key, held}); }

private:
    enum class State { Down, Up, Repeating };
    struct Hold
    {
        State state = State::Down;
        Qt::KeyboardModifiers atPress; // while Down
        quint64 upAt = 0;              // the last release's stamp
    };

    QHash<int, Hold> m_holds;
};
