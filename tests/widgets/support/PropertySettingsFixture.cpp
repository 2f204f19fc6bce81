/*
 * Setting Loose stores the value before announcing it and ignores an equal one; savedValue() reads
 * through a second object, so it sees the file and not memory.
 */
#include "PropertySettingsFixture.h"

int PropertySettingsFixture::getLoose() const
{
    return m_Loose;
}

void PropertySettingsFixture::setLoose(int value)
{
    if (value == m_Loose)
        return;
    m_Loose = value;
    emit changedLoose(value);
    changedProperty(QStringLiteral("Loose"));
}

QVariant PropertySettingsFixture::savedValue(const QString &path, const QString &property)
{
    PropertySettingsFixture fresh(path);
    if (!fresh.reload())
        return QVariant();
    return fresh.getValue(property, QVariant());
}
