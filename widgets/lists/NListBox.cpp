/*
 * Keeps a grid of framed item widgets in step with a collection. setItems() ties the collection's
 * countChanged() to rebuild(), which throws away the old frames, asks createItemWidget() for new
 * content and ends with nothing selected. A click on a frame is traced back to its index through
 * the frames list, which runs parallel to the collection, and goes on to setSelectedIndex(), where
 * the signals are sent and the highlight moves.
 */
#include "NListBox.h"

#include "ClickableWidget.h"
#include "ObservableCollection.h"
#include "StyleHelper.h"
#include "UIHelper.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

NListBox::NListBox(QWidget *parent) : ContextableWidget(parent)
{
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    scroll = new QScrollArea;
    // Lets the content grow to the size of the view, which gives the filler at the end of the list
    // some space to take up.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    itemGrid = new QGridLayout(content);
    UIHelper::SetGridMargins(itemGrid, 0, 0, 0);
    outer->addWidget(scroll, 0, 0);

    emptyLabel = new QLabel;
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);
    emptyLabel->setContentsMargins(10, 10, 10, 10);
    emptyLabel->setStyleSheet(QStringLiteral("QLabel { color : #999}"));
    // The label shares the grid cell of the scroll area, so it has to be raised to show above it.
    outer->addWidget(emptyLabel, 0, 0, Qt::AlignCenter);
    emptyLabel->raise();

    // Runs rebuild() at once, so the grid and the empty label must exist by now.
    setItems(new ObservableCollection(this));

    // White under the theme's text would be white on white in a dark
    // theme; there the list takes the theme's page colour, until a caller
    // chooses a background of its own.
    StyleHelper::Link(this, [this] {
        if (themedBackground)
            UIHelper::ChangeBackground(scroll, StyleHelper::Instance()->isDark()
                                                   ? StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white)
                                                   : QColor(Qt::white));
    });
    selectedIndex = -1;
}

void NListBox::setItems(ObservableCollection *collection)
{
    // Without this the former collection would go on rebuilding the list, and setting the same
    // collection twice would rebuild it twice for one change.
    disconnect(rebuildConnection);
    disconnect(countConnection);

    items = collection;
    emit itemsChanged(collection);

    if (collection) {
        rebuildConnection = connect(collection, &ObservableCollection::countChanged, this, &NListBox::rebuild);
        countConnection =
            connect(collection, &ObservableCollection::countChanged, this, &NListBox::onItemsCountChanged);
    }
    emptyLabel->setVisible(count() <= 0);
    rebuild();
}

void NListBox::rebuild()
{
    connections.clear();
    emit internalRebuildStart();
    // Set directly, as the highlighted frame is about to go. Receivers hear of it only through
    // changedSelectedIndex(-1) at the end, not through changedSelectedItem() or
    // anythingSelected().
    selectedIndex = -1;

    for (ClickableWidget *frame : std::as_const(frames)) {
        if (frame) {
            itemGrid->removeWidget(frame);
            UIHelper::Delete(frame);
        }
    }
    frames.clear();
    if (filler) {
        itemGrid->removeWidget(filler);
        UIHelper::Delete(filler);
        filler = nullptr;
    }
    // Stretches outlive their rows: a former filler row would keep its share.
    for (int row = 0; row < itemGrid->rowCount(); ++row)
        itemGrid->setRowStretch(row, 0);
    for (int column = 0; column < itemGrid->columnCount(); ++column)
        itemGrid->setColumnStretch(column, 0);

    const bool vertical = orientation == Qt::Vertical;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        QObject *item = items->at(i);
        // A null item still takes a place: for items A, null, C the frames are A, null, C, with C
        // in row 2 and the filler in row 3 of a vertical list.
        if (!item) {
            frames.append(nullptr);
            continue;
        }
        QWidget *itemWidget = createItemWidget(item);
        auto *frame = new ClickableWidget;
        UIHelper::InsertToWidget(frame, itemWidget, 1);
        connections << connect(frame, &ClickableWidget::clicked, this, &NListBox::itemClicked);
        frames.append(frame);
        if (vertical)
            itemGrid->addWidget(frame, i, 0);
        else
            itemGrid->addWidget(frame, 0, i);
    }

    // The filler has the only stretch in the grid and so takes the spare space, which keeps the
    // frames together at the top or the left.
    filler = new QWidget;
    if (vertical) {
        itemGrid->addWidget(filler, n, 0);
        itemGrid->setRowStretch(n, 100);
    } else {
        itemGrid->addWidget(filler, 0, n);
        itemGrid->setColumnStretch(n, 100);
    }

    emit internalRebuildEnd();
    emit changedSelectedIndex(-1);
}

QWidget *NListBox::createItemWidget(QObject *item)
{
    return emit itemCreateDelegate(item);
}

void NListBox::setSelectedIndex(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    if (index == selectedIndex)
        return;
    // Stored before the signals, so that a receiver asking for the selection gets the new one.
    selectedIndex = index;
    emit changedSelectedIndex(index);
    emit changedSelectedItem(getSelectedItem());
    emit anythingSelected(index >= 0);
    for (int i = 0; i < frames.size(); ++i) {
        if (!frames[i])
            continue;
        if (i == index)
            frames[i]->highlight();
        else
            frames[i]->unhighlight();
    }
}

void NListBox::setSelectedItem(QObject *item)
{
    // An item held more than once is selected at its first index.
    if (items && item && items->contains(item))
        setSelectedIndex(items->indexOf(item));
}

QObject *NListBox::getSelectedItem() const
{
    return at(selectedIndex);
}

void NListBox::itemClicked(int clicks)
{
    auto *clickedFrame = qobject_cast<ClickableWidget *>(sender());
    // sender() is set only while a signal is being delivered, so this slot does nothing when
    // called directly. A frame no longer in the list gives -1 too.
    const int position = clickedFrame ? static_cast<int>(frames.indexOf(clickedFrame)) : -1;
    if (position < 0)
        return;
    // The selection moves the highlight; clicking the selected frame again
    // finds it highlighted already.
    setSelectedIndex(position);
    if (clicks >= 2)
        emit selectedItemDoubleClicked(getSelectedItem());
}

void NListBox::onItemsCountChanged(int count)
{
    emptyLabel->setVisible(count <= 0);
}

void NListBox::onContextChanged()
{
    if (auto *collection = qobject_cast<ObservableCollection *>(getContext())) {
        // Deselecting first lets receivers of changedSelectedItem() and anythingSelected() know
        // that a selection has ended, which the rebuild in setItems() would not tell them.
        setSelectedIndex(-1);
        setItems(collection);
    }
}

void NListBox::setOrientation(Qt::Orientation value)
{
    if (value == orientation)
        return;
    orientation = value;
    emit changedOrientation(value);
    rebuild();
}

QObject *NListBox::at(int index) const
{
    // The pointer turns null when the collection is destroyed, and the list then reads as empty.
    return items ? items->at(index) : nullptr;
}

int NListBox::count() const
{
    return items ? items->count() : 0;
}

void NListBox::clear()
{
    // Empties the collection itself, so others who use it see the change too.
    if (items)
        items->clear();
}

ClickableWidget *NListBox::frameAt(int index) const
{
    return index >= 0 && index < frames.size() ? frames[index] : nullptr;
}

void NListBox::setEmptyListText(QString text)
{
    emptyLabel->setText(text);
}

void NListBox::setBackgroundAndBorder(QColor background, unsigned char borderWidth, QColor borderColour)
{
    // From here on the theme callback leaves the background alone; nothing sets the flag back.
    themedBackground = false;
    UIHelper::ChangeBackground(scroll, background);
    // name() leaves out the alpha value and would turn transparent into #000000, which is black.
    const QString colour =
        background == QColor(Qt::transparent) ? QStringLiteral("transparent") : background.name();
    const QString border =
        borderWidth == 0 ? QStringLiteral("0")
                         : QString::number(borderWidth) + QStringLiteral("px solid ") + borderColour.name();
    // A width of 1 and pure red give "border: 1px solid #ff0000". The rule for the content would
    // also match the scroll bars, so the last rule gives them the palette's base colour.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: ") + colour + QStringLiteral("; border: ")
                          + border + QStringLiteral("; } QScrollArea > QWidget > QWidget { background: ") + colour
                          + QStringLiteral("; }                             QScrollArea > QWidget > QScrollBar "
                                           "{ background: palette(base)}"));
}

void NListBox::setBackground(QColor background)
{
    setBackgroundAndBorder(background, 0, Qt::black);
}

void NListBox::setTransparentBackground()
{
    setBackgroundAndBorder(Qt::transparent, 0, Qt::black);
}
