#pragma once

#include <QTreeWidget>

class RecordsTableWidget;

// The tree of the records panel. Records and folders are dragged onto
// folders or the root; a drop moves their files (RecordsTableWidget::moveRows)
// and then their rows, so the view never moves a row whose files stayed.
class RecordsTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit RecordsTreeWidget(RecordsTableWidget *table);

    // The keyboard modifiers of the mouse click being handled; none outside
    // a click, so a click emitted by code is a plain click.
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

    // Public so a drop can be handed over without a running drag (the
    // application delivers drop events only to a drag's current target).
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    RecordsTableWidget *table = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::KeyboardModifiers m_clickModifiers = Qt::NoModifier;
};
