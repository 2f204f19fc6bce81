/*
 * Stores the new text before announcing it, so directly connected receivers can read it back.
 */
#include "NotifyString.h"

NotifyString::NotifyString(const QString &value, QObject *parent)
    : QObject(parent)
    , m_value(value)
{
}

void NotifyString::setValue(const QString &value)
{
    m_value = value;
    emit changedValue(value);
}
