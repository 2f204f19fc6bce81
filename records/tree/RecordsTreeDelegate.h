#pragma once

#include <QStyledItemDelegate>

// Paints the records tree's cells shortened to their width with an ellipsis,
// and shows an elided cell's whole text as its tooltip. Names lose their
// start: the program names its records by their start time and numbers its
// copies and segments, so what tells rows apart stands at the end. Subject
// and comment read from their start and lose their end.
class RecordsTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static Qt::TextElideMode elideMode(int column);
    // A name shortened at its start to `width` pixels, by whole parts where
    // they fit (parts end at ".", "-", "_" or a space).
    static QString elidedName(const QString &name, const QFontMetrics &metrics, int width);
    // The text as it is painted in the option's rectangle: whole where it
    // fits, else elided.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The width the cell's rectangle needs to show `text` whole.
    int widthFor(const QStyleOptionViewItem &option, const QModelIndex &index, const QString &text) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // The width the text gets in the option's rectangle, as the style lays
    // the cell out.
    int textRoom(const QStyleOptionViewItem &option) const;
};
