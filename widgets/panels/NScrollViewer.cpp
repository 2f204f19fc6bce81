/*
 * Shows a stack panel in a scroll area, with an optional placeholder laid over it while the panel
 * has no items. Item calls are passed on to the panel, and those that add or remove items then run
 * checkPlaceholder(). Each item's destroyed signal runs it too, so an item deleted elsewhere also
 * brings the placeholder back. Those connections must be cut before an item leaves or the viewer
 * goes.
 */
#include "NScrollViewer.h"

#include "NStackPanel.h"
#include "UIHelper.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

NScrollViewer::NScrollViewer(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    UIHelper::ChangeBackground(this, Qt::transparent);
    setContentsMargins(0, 0, 0, 0);
    stackPanel = new NStackPanel(orientation);
    scrollArea = new QScrollArea;
    scrollArea->setWidgetResizable(true);
    // The scroll area owns the panel from here on, and the grid below makes the scroll area a
    // child of this viewer.
    scrollArea->setWidget(stackPanel);
    grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(scrollArea, 0, 0);
}

// The child widgets are deleted by the QWidget base, while connections to this object last until
// the QObject base goes. An item dying in between would call checkPlaceholder() on members already
// destroyed.
NScrollViewer::~NScrollViewer()
{
    // The items die with the panel, after this viewer's own part is gone.
    for (int index = 0; index < stackPanel->count(); ++index)
        disconnect(stackPanel->at(index), &QObject::destroyed, this, nullptr);
}

void NScrollViewer::add(QWidget *widget)
{
    if (widget) {
        // Slots run in the order they were connected, so when the last item dies
        // checkPlaceholder() reads a count of 0, not 1.
        stackPanel->add(widget);
        // After the panel's own handler, which drops the item.
        connect(widget, &QObject::destroyed, this, &NScrollViewer::checkPlaceholder);
    }
    checkPlaceholder();
}

void NScrollViewer::addWidget(QWidget *widget)
{
    add(widget);
}

void NScrollViewer::remove(QWidget *widget)
{
    // The widget may outlive its stay here, and adding it again would otherwise connect it twice.
    // The null slot cuts whatever this viewer has connected to that signal.
    if (widget)
        disconnect(widget, &QObject::destroyed, this, nullptr);
    stackPanel->remove(widget);
    checkPlaceholder();
}

void NScrollViewer::clear()
{
    // Must come before the panel is cleared, as the items can no longer be reached through it
    // afterwards. The placeholder is then checked once rather than for each deleted item.
    for (int index = 0; index < stackPanel->count(); ++index)
        disconnect(stackPanel->at(index), &QObject::destroyed, this, nullptr);
    stackPanel->clear();
    checkPlaceholder();
}

int NScrollViewer::count() const
{
    return stackPanel->count();
}

QWidget *NScrollViewer::itemAt(int index) const
{
    return stackPanel->at(index);
}

void NScrollViewer::setItemVisible(int index, bool visible)
{
    // Hiding does not run the placeholder check, which goes by the number of items.
    if (QWidget *widget = stackPanel->at(index))
        widget->setVisible(visible);
}

void NScrollViewer::setSpacing(int spacing)
{
    stackPanel->setSpacing(spacing);
}

void NScrollViewer::setItemPadding(int all)
{
    stackPanel->setItemPadding(all);
}

void NScrollViewer::setItemPadding(int left, int top, int right, int bottom)
{
    stackPanel->setItemPadding(left, top, right, bottom);
}

void NScrollViewer::setItemAlignment(QWidget *widget, Qt::Alignment alignment)
{
    stackPanel->setItemAlignment(widget, alignment);
}

void NScrollViewer::setItemAlignmentByIndex(int index, Qt::Alignment alignment)
{
    stackPanel->setItemAlignmentByIndex(index, alignment);
}

void NScrollViewer::setPlaceholderWidget(QWidget *widget, Qt::Alignment placement)
{
    // Passing the current placeholder again keeps it and applies the new placement. Another
    // widget, or null, deletes the old one.
    if (placeholder && placeholder != widget) {
        grid->removeWidget(placeholder);
        UIHelper::Delete(placeholder);
    }
    placeholder = widget;
    if (placeholder) {
        grid->addWidget(placeholder, 0, 0, placement);
        // Laid over the scroll area, which sits in the same cell.
        placeholder->raise();
    }
    checkPlaceholder();
}

QLabel *NScrollViewer::setPlaceholderText(const QString &text, Qt::Alignment placement,
                                          Qt::Alignment textAlignment, QString objectName, int margin)
{
    // The label becomes the placeholder, so the returned pointer is good only until another
    // placeholder replaces it.
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setObjectName(objectName);
    label->setContentsMargins(margin, margin, margin, margin);
    label->setAlignment(textAlignment);
    setPlaceholderWidget(label, placement);
    return label;
}

void NScrollViewer::checkPlaceholder()
{
    if (placeholder)
        placeholder->setVisible(stackPanel->count() == 0);
}

void NScrollViewer::setBackgroundAndBorder(QColor background, unsigned char borderWidth, QColor borderColour,
                                           bool blackContent)
{
    UIHelper::ChangeBackground(scrollArea, background);
    // Any fully transparent colour: its "#rrggbb" name would read as opaque.
    const QString colour = background.alpha() == 0 ? QStringLiteral("transparent") : background.name();
    // Width 2 in red gives "2px solid #ff0000"; width 0 gives "0", and the border colour is not
    // used.
    const QString border =
        borderWidth > 0 ? QStringLiteral("%1px solid %2").arg(int(borderWidth)).arg(borderColour.name()) : QStringLiteral("0");
    // In the second selector the first QWidget is the scroll area's viewport and the second its
    // content, the stack panel.
    QString sheet = QStringLiteral("QScrollArea { background: %1; border: %2; } "
                                   "QScrollArea > QWidget > QWidget { background: %1; } ")
                        .arg(colour, border);
    // Has the same selector as the rule before it, so being later it wins and only the content
    // turns black.
    if (blackContent)
        sheet += QStringLiteral("QScrollArea > QWidget > QWidget { background: #000}");
    scrollArea->setStyleSheet(sheet);
}

void NScrollViewer::setBackground(QColor background, bool blackContent)
{
    setBackgroundAndBorder(background, 0, Qt::black, blackContent);
}

void NScrollViewer::setTransparentBackground(bool blackContent)
{
    setBackgroundAndBorder(Qt::transparent, 0, Qt::black, blackContent);
}

QScrollArea *NScrollViewer::getScrollArea() const
{
    return scrollArea;
}

NStackPanel *NScrollViewer::getStackPanel() const
{
    return stackPanel;
}
