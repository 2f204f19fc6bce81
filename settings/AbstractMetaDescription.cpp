/*
 * Passes the parent to QObject, so a non-null parent deletes the record.
 */
#include "AbstractMetaDescription.h"

AbstractMetaDescription::AbstractMetaDescription(QObject *parent)
    : QObject(parent)
{
}
