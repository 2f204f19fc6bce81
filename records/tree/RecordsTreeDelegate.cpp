#include "RecordsTreeDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>

Qt::TextElideMode RecordsTreeDelegate::elideMode(int column)
{
    return column == 0 ? Qt::ElideLeft : Qt::ElideRight;
}

int RecordsTreeDelegate::textRoom(const QStyleOptionViewItem &option) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style places the text after the check and the icon and gives it
    // the rest of the cell, less a margin at each side.
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return option.rect.right() + 1 - text.left() - 2 * margin;
}

QString RecordsTreeDelegate::shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty())
        return cell.text;
    // A pixel to spare: the style elides a text that only just fills its room.
    const int room = std::max(0, textRoom(cell) - 1);
    if (elideMode(index.column()) == Qt::ElideLeft)
        return elidedName(cell.text, cell.fontMetrics, room);
    return cell.fontMetrics.elidedText(cell.text, Qt::ElideRight, room);
}

QString RecordsTreeDelegate::elidedName(const QString &name, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // Whole parts of the name where they fit: "…16-04.05.33.123" rather than
    // "…6-04.05.33.123".
    const QString ellipsis(QChar(0x2026));
    for (int i = 0; i < name.size() - 1; ++i) {
        const QChar c = name.at(i);
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('_') && !c.isSpace())
            continue;
        const QString shown = ellipsis + name.mid(i + 1);
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    return metrics.elidedText(name, Qt::ElideLeft, width);
}

int RecordsTreeDelegate::widthFor(const QStyleOptionViewItem &option, const QModelIndex &index,
                                  const QString &text) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The cell's parts around the text do not grow with it.
    cell.rect.setWidth(1000);
    const int around = 1000 - textRoom(cell);
    // The text's exact width rounded up: the whole pixels QFontMetrics gives
    // may be a fraction short of it, and shownText() elides a text that does
    // not fit its room by any fraction.
    const int advance = int(std::ceil(QFontMetricsF(cell.fontMetrics).horizontalAdvance(text)));
    return around + advance + 1;
}

void RecordsTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text = shownText(option, index);
    cell.textElideMode = elideMode(index.column());
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

bool RecordsTreeDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString whole = index.data(Qt::DisplayRole).toString();
        if (!whole.isEmpty() && shownText(option, index) != whole) {
            QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
