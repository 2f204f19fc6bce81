/*
 * The base lookup knows no properties: unless overridden, every name yields defaultValue.
 */
#include "AbstractSettings.h"

AbstractSettings::AbstractSettings(QObject *parent)
    : QObject(parent)
{
}

QVariant AbstractSettings::getValue(QString name, QVariant defaultValue)
{
    Q_UNUSED(name);
    return defaultValue;
}
