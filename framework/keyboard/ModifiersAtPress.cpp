#include "ModifiersAtPress.h"

void ModifiersAtPress::pressed(int key, Qt::KeyboardModifiers held)
{
    m_atPress.insert(key, held);
}

Qt::KeyboardModifiers ModifiersAtPress::atRelease(int key, Qt::KeyboardModifiers held) const
{
    return held | m_atPress.value(key);
}

Qt::KeyboardModifiers ModifiersAtPress::take(int key, Qt::KeyboardModifiers held)
{
    return held | m_atPress.take(key);
}

void ModifiersAtPress::forget(int key)
{
    m_atPress.remove(key);
}
