/*
 * Turns an item's own change signal into itemAnyPropertyChanged() for the collection.
 */
#include "CollectionNotifier.h"

CollectionNotifier::CollectionNotifier()
    : QObject(nullptr)
{
}

void CollectionNotifier::onItemChangedProperty()
{
    emit itemAnyPropertyChanged();
}
