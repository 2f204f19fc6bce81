#pragma once

#include <QObject>

// The change signals of a collection, carried by a plain object so that a
// collection that is not a QObject itself can announce its changes.
class CollectionNotifier : public QObject
{
    Q_OBJECT
public:
    CollectionNotifier();

signals:
    void collectionChanged();
    void itemAnyPropertyChanged();
    void itemAdded(int index);
    void itemRemoved(int index);
    void itemMoved(int oldIndex, int newIndex);
    void collectionCleared();

public slots:
    // For an item's own change signal: reports itemAnyPropertyChanged().
    void onItemChangedProperty();
};
