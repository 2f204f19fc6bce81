#include "RecordsTreeDelegate.h"

#include "ShownText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

class RecordsTreeDelegate::PaintedBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;
    using QCheckBox::initStyleOption;
};

namespace {

// The subject's and the comment's columns: texts of any length and lines.
bool isFreeText(int column)
{
    return column == 1 || column == 2;
}

// What a cell of the column lays out of its text: a bounded part of it.
QString cellText(int column, const QString &text)
{
    return isFreeText(column) ? ShownText::firstLine(text) : ShownText::kept(text);
}

} // namespace

RecordsTreeDelegate::RecordsTreeDelegate(QAbstractItemView *view) : QStyledItemDelegate(view)
{
    // A child of the viewport, as the boxes were when they were widgets, so
    // the same rules of the style sheet reach it.
    m_box = new PaintedBox(view->viewport());
    m_box->hide();
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_box->setFocusPolicy(Qt::NoFocus);
    m_box->blockSignals(true);
}

RecordsTreeDelegate::~RecordsTreeDelegate() = default;

Qt::TextElideMode RecordsTreeDelegate::elideMode(int column)
{
    return column == 0 ? Qt::ElideLeft : Qt::ElideRight;
}

void RecordsTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Every measure of a cell lays its text out.
    option->text = cellText(index.column(), option->text);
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

int RecordsTreeDelegate::aroundText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The cell's parts around the text do not grow with it.
    cell.rect.setWidth(1000);
    return 1000 - textRoom(cell);
}

int RecordsTreeDelegate::textWidth(const QFontMetricsF &metrics, int column, const QString &text)
{
    // The text's exact width rounded up: the whole pixels QFontMetrics gives
    // may be a fraction short of it, and shownText() elides a text that does
    // not fit its room by any fraction.
    return int(std::ceil(metrics.horizontalAdvance(cellText(column, text))));
}

QRect RecordsTreeDelegate::checkBoxRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Where the view placed a widget of the cell: the cell's text area, the
    // whole cell taken as selected.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.showDecorationSelected = true;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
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
    if (index.column() == kCheckBoxColumn && index.data(CheckBoxRole).isValid())
        paintCheckBox(painter, option, index);
}

void RecordsTreeDelegate::paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (!m_box)
        return;
    m_box->ensurePolished();
    m_box->setChecked(index.data(CheckBoxRole).toBool());
    QStyleOptionButton box;
    m_box->initStyleOption(&box);
    box.rect = checkBoxRect(option, index);
    painter->save();
    // A widget paints inside its own rectangle.
    painter->setClipRect(box.rect, Qt::IntersectClip);
    m_box->style()->drawControl(QStyle::CE_CheckBox, &box, painter, m_box);
    painter->restore();
}

QSize RecordsTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // A row is as high as a box, as a row is as high as a widget it holds;
    // the root, which has none, as well, so that all rows are of one height.
    if (index.column() == kCheckBoxColumn && m_box) {
        m_box->ensurePolished();
        const QSize box = m_box->sizeHint().boundedTo(m_box->maximumSize()).expandedTo(m_box->minimumSize());
        hint.setHeight(std::max(hint.height(), box.height()));
    }
    return hint;
}

bool RecordsTreeDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString whole = index.data(Qt::DisplayRole).toString();
        if (!whole.isEmpty() && shownText(option, index) != whole) {
            const QString tip = isFreeText(index.column()) ? ShownText::tooltipText(QStringList{whole}, view, event->globalPos()) : ShownText::kept(whole);
            QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
