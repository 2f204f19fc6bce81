#pragma once

#include <QBoxLayout>
#include <QList>
#include <QWidget>

// Stacks widgets in one direction and packs them at the start (top or left):
// a stretch after the items takes the rest of the room. The panel owns its
// items through Qt parents.
//
// Ownership on the way out: remove() hands the widget back unparented (the
// caller owns it then); clear() hides, unparents and deletes every item later
// (when the event loop is back), so it may be called from a signal of an item.
// An item its owner deletes drops out of the panel by itself.
class NStackPanel : public QWidget
{
    Q_OBJECT
public:
    explicit NStackPanel(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
    ~NStackPanel() override;

    // Appends the widget (stretch 0, no alignment); null is ignored.
    void add(QWidget *widget);
    NStackPanel &operator<<(QWidget *widget);

    // The item, or null outside 0 .. count() - 1.
    QWidget *at(int index) const;
    int count() const;

    // Takes an item out and clears its parent; not deleted. A widget that is
    // not an item is left alone.
    void remove(QWidget *widget);
    void clear();

    // Turns both layouts; boxOrientation() is the direction they run in.
    void setOrientation(Qt::Orientation orientation);
    QBoxLayout::Direction boxOrientation() const;

    // Contents margins of the items' layout.
    void setPadding(int all);
    void setPadding(int left, int top, int right, int bottom);
    void setSpacing(int spacing);
    // Contents margins of every item present now; later items keep theirs.
    void setItemPadding(int all);
    void setItemPadding(int left, int top, int right, int bottom);
    // Null or an index out of range is ignored.
    void setItemAlignment(QWidget *widget, Qt::Alignment alignment);
    void setItemAlignmentByIndex(int index, Qt::Alignment alignment);
    // Kept for callers; the layouts place the items by themselves.
    void realign();

private:
    Qt::Orientation orient;
    QBoxLayout *innerLayout = nullptr;
    QBoxLayout *outerLayout = nullptr;
    QList<QWidget *> items;
};
