#pragma once

#include <QHash>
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
    // The column width at which the cell shows `text` whole. The widths of
    // texts are kept for the next time: a fit of the columns measures every
    // row in view, thousands of them, and most texts are as they were.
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
    void changeEvent(QEvent *event) override;

private:
    // The cell's paint options, its rectangle as the view places it (also
    // for a row inside a collapsed one).
    QStyleOptionViewItem cellOption(QTreeWidgetItem *item, int column) const;
    int indentationOf(QTreeWidgetItem *item) const;

    RecordsTreeDelegate *m_delegate = nullptr;
    // The widths measured, for the present font and style: of the parts
    // around the text by column and icon, of texts by column kind.
    mutable QHash<int, int> m_aroundWidths;
    mutable QHash<QString, int> m_nameWidths;
    mutable QHash<QString, int> m_freeTextWidths;
    Qt::KeyboardModifiers m_clickModifiers = Qt::NoModifier;
};
