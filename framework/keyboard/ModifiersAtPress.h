#pragma once

#include <QHash>
#include <Qt>

// Which modifiers a key combination was pressed with. People let Control go
// a moment before the key about as often as after it (and xdotool's
// "ctrl+1" always does), so the modifiers held at the key's release alone
// would lose half of the combinations: a modifier held when the key went
// down counts as well as one held when it comes up.
//
// One object per source of keys; GUI thread only.
class ModifiersAtPress
{
public:
    // The key went down with `held` held.
    void pressed(int key, Qt::KeyboardModifiers held);
    // The modifiers of the combination the key ends when it comes up with
    // `held` held: those of its press too. The key stays remembered until
    // forget() or take().
    Qt::KeyboardModifiers atRelease(int key, Qt::KeyboardModifiers held) const;
    // atRelease(), then forgets the key.
    Qt::KeyboardModifiers take(int key, Qt::KeyboardModifiers held);
    void forget(int key);

private:
    QHash<int, Qt::KeyboardModifiers> m_atPress;
};
