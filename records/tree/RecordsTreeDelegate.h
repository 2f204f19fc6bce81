#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QCheckBox;

// Paints the records tree's cells shortened to their width with an ellipsis,
// and shows an elided cell's text as its tooltip. Names lose their start:
// the program names its records by their start time and numbers its copies
// and segments, so what tells rows apart stands at the end. Subject and
// comment read from their start and lose their end; they show their first
// line, and a tooltip a few lines of them (ShownText), whatever their length.
//
// Paints the check boxes of the last column too, from the rows' data of
// CheckBoxRole, as a check box of the application's style paints itself: a
// widget per row would be laid out again with every row that comes, which
// makes a tree of thousands of rows hold the window for seconds.
class RecordsTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The column of the check boxes.
    static constexpr int kCheckBoxColumn = 3;
    // Data of a row's check-box cell: whether the box is checked; none for a
    // row without a box.
    static constexpr int CheckBoxRole = Qt::UserRole + 1;

    explicit RecordsTreeDelegate(QAbstractItemView *view);
    ~RecordsTreeDelegate() override;

    static Qt::TextElideMode elideMode(int column);
    // A name shortened at its start to `width` pixels, by whole parts where
    // they fit (parts end at ".", "-", "_" or a space).
    static QString elidedName(const QString &name, const QFontMetrics &metrics, int width);
    // The text as it is painted in the option's rectangle: whole where it
    // fits, else elided.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The width the cell's rectangle needs to show a text whole is the
    // width of its parts around the text, the text's own and a pixel.
    int aroundText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The width of the text as a cell of the column shows it, rounded up.
    static int textWidth(const QFontMetricsF &metrics, int column, const QString &text);
    // Where the cell's check box is painted, as a check box widget placed in
    // the cell would lie.
    QRect checkBoxRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    class PaintedBox;
    // The width the text gets in the option's rectangle, as the style lays
    // the cell out.
    int textRoom(const QStyleOptionViewItem &option) const;
    void paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // Never shown: the boxes are painted as it would paint itself, under the
    // style sheet's rules for check boxes in the tree.
    QPointer<PaintedBox> m_box;
};
