/*
 * Changes the list first and then announces, so a receiver of either signal already reads the new
 * content and count. The single-item calls guard their arguments and return without a signal when
 * there is nothing to do.
 */
#include "ObservableCollection.h"

#include <algorithm>

ObservableCollection::ObservableCollection(QObject *parent) : QObject(parent) {}

void ObservableCollection::add(QObject *item)
{
    if (!item)
        return;
    items.append(item);
    announce({item}, {});
}

void ObservableCollection::add(QList<QObject *> newItems)
{
    items.append(newItems);
    announce(newItems, {});
}

void ObservableCollection::add(NList<QObject *> newItems)
{
    add(static_cast<QList<QObject *>>(newItems));
}

void ObservableCollection::insertAt(QObject *item, int index)
{
    if (!item)
        return;
    // With three items, index 9 becomes 3 and appends, and index -1 becomes 0.
    items.insert(std::clamp(index, 0, count()), item);
    announce({item}, {});
}

void ObservableCollection::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    QObject *item = items.takeAt(index);
    announce({}, {item});
}

void ObservableCollection::remove(QObject *item)
{
    // An absent item gives index -1, which removeAt() ignores.
    removeAt(indexOf(item));
}

void ObservableCollection::clear()
{
    items.clear();
    announce({}, {});
}

QObject *ObservableCollection::at(int index) const
{
    return index >= 0 && index < count() ? items.at(index) : nullptr;
}

void ObservableCollection::announce(const QList<QObject *> &newItems, const QList<QObject *> &oldItems)
{
    emit collectionChanged(newItems, oldItems);
    emit countChanged(count());
}
