#pragma once

#include "NList.h"

#include <QList>
#include <QObject>

// A list of QObject items that announces every change: collectionChanged()
// with the items that came and went, then countChanged() with the count
// after the change (also when the count stayed the same).
//
// The collection does not own its items and never deletes them; an item
// must stay alive while the collection holds it. GUI thread only.
class ObservableCollection : public QObject
{
    Q_OBJECT
public:
    explicit ObservableCollection(QObject *parent = nullptr);

    // Appends the item; null is refused (nothing happens).
    void add(QObject *item);
    // Append every item in order, null ones included, and announce the whole
    // list, also when it is empty.
    void add(QList<QObject *> items);
    void add(NList<QObject *> items);
    // Null is refused; an index outside 0 .. count() is clamped into it.
    void insertAt(QObject *item, int index);
    // An index outside 0 .. count() - 1 is ignored.
    void removeAt(int index);
    // The first occurrence; an item not held changes nothing.
    void remove(QObject *item);
    // Announces with both lists empty.
    void clear();

    // Null outside 0 .. count() - 1.
    QObject *at(int index) const;
    int count() const { return static_cast<int>(items.size()); }
    // -1 when absent.
    int indexOf(QObject *item) const { return static_cast<int>(items.indexOf(item)); }
    bool contains(QObject *item) const { return items.contains(item); }

signals:
    void collectionChanged(QList<QObject *> newItems, QList<QObject *> oldItems);
    void countChanged(int count);

private:
    void announce(const QList<QObject *> &newItems, const QList<QObject *> &oldItems);

    QList<QObject *> items;
};
