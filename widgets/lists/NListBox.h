#pragma once

#include "ConnectionHelper.h"
#include "ContextableWidget.h"
#include "ObservableCollection.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

class ClickableWidget;
class QGridLayout;
class QLabel;
class QScrollArea;

// Shows the items of an ObservableCollection as a vertical or horizontal
// list of widgets, one per item, each made by createItemWidget() (by
// default: the widget a direct receiver of itemCreateDelegate() returns) and
// framed in a ClickableWidget. Every announcement of the collection rebuilds
// all frames and clears the selection. One item at a time is selected, by a
// click or setSelectedIndex(), and shown highlighted.
//
// Ownership: the list box never owns a collection it is given, and the item
// widgets belong to their frames. The collection it makes for itself at
// construction is its own child. Frames of a rebuild are deleted when the
// event loop is back, so an item widget may change the collection from its
// own signal. GUI thread only.
class NListBox : public ContextableWidget
{
    Q_OBJECT
    Q_PROPERTY(ObservableCollection *items READ getItems WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int SelectedIndex READ getSelectedIndex WRITE setSelectedIndex NOTIFY changedSelectedIndex)
    Q_PROPERTY(QObject *SelectedItem READ getSelectedItem WRITE setSelectedItem NOTIFY changedSelectedItem)
    Q_PROPERTY(Qt::Orientation Orientation READ getOrientation WRITE setOrientation NOTIFY changedOrientation)
public:
    explicit NListBox(QWidget *parent = nullptr);

    // Shows the collection and rebuilds; null shows an empty list.
    void setItems(ObservableCollection *collection);
    ObservableCollection *getItems() const { return items; }

    // An index outside the collection means no selection (-1).
    void setSelectedIndex(int index);
    int getSelectedIndex() const { return selectedIndex; }
    // Selects the item's index; an item not in the collection changes nothing.
    void setSelectedItem(QObject *item);
    QObject *getSelectedItem() const;

    void setOrientation(Qt::Orientation value);
    Qt::Orientation getOrientation() const { return orientation; }

    // The collection's item (null out of range), count and clearing.
    QObject *at(int index) const;
    int count() const;
    void clear();

    // Shown over the list while the collection is empty.
    void setEmptyListText(QString text);

    void setBackgroundAndBorder(QColor background, unsigned char borderWidth, QColor borderColour);
    void setBackground(QColor background);
    void setTransparentBackground();

    // The frame of the item at a collection index; null for a null item or
    // an index out of range.
    ClickableWidget *frameAt(int index) const;
    QLabel *emptyListLabel() const { return emptyLabel; }
    QScrollArea *scrollArea() const { return scroll; }

public slots:
    void rebuild();
    // The widget shown for an item: what a direct receiver of
    // itemCreateDelegate() returns, null without one (the frame stays empty).
    virtual QWidget *createItemWidget(QObject *item);

protected slots:
    // A context that is a collection is shown, with no selection; any other
    // context is ignored.
    void onContextChanged() override;
    void itemClicked(int clicks);
    void onItemsCountChanged(int count);

signals:
    void itemsChanged(ObservableCollection *value);
    void internalRebuildStart();
    void internalRebuildEnd();
    void changedSelectedIndex(int value);
    void changedSelectedItem(QObject *value);
    void anythingSelected(bool selected);
    void selectedItemDoubleClicked(QObject *value);
    void changedOrientation(Qt::Orientation value);
    // Direct connections only: the receiver returns the item's widget.
    QWidget *itemCreateDelegate(QObject *data);

private:
    QLabel *emptyLabel = nullptr;
    QPointer<ObservableCollection> items;
    // One entry per collection index, null for a null item, so a frame's
    // position is its item's index.
    QList<ClickableWidget *> frames;
    QScrollArea *scroll = nullptr;
    QGridLayout *itemGrid = nullptr;
    QWidget *filler = nullptr;
    int selectedIndex = -1;
    bool themedBackground = true;
    Qt::Orientation orientation = Qt::Vertical;
    ConnectionHelper connections;
    QMetaObject::Connection rebuildConnection;
    QMetaObject::Connection countConnection;
};
