#pragma once

#include <QTreeWidget>

class RecordsTableWidget;
class RecordsTreeDelegate;

// The tree of the records panel. Records and folders are dragged onto
// folders or the root; a drop moves their files (RecordsTableWidget::moveRows)
// and then their rows, so the view never moves a row whose files stayed.
// Return and Enter act on the current row as a click on it does.
class RecordsTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit RecordsTreeWidget(RecordsTableWidget *table);

    // The keyboard modifiers of the mouse click (or the key standing for
    // one) being handled; none outside a click, so a click emitted by code
    // is a plain click.
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

    // The text a cell shows at its column's present width: whole, or
    // shortened with an ellipsis (its tooltip then holds it whole).
    QString shownText(QTreeWidgetItem *item, int column) const;
    // The column width at which the cell shows `text` whole.
    int widthFor(QTreeWidgetItem *item, int column, const QString &text) const;

    // Public so a drop can be handed over without a running drag (the
    // application delivers drop events only to a drag's current target).
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    RecordsTableWidget *table = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The cell's paint options, its rectangle as the view places it (also
    // for a row inside a collapsed one).
    QStyleOptionViewItem cellOption(QTreeWidgetItem *item, int column) const;
    int indentationOf(QTreeWidgetItem *item) const;

    RecordsTreeDelegate *m_delegate = nullptr;
    Qt::KeyboardModifiers m_clickModifiers = Qt::NoModifier;
};
