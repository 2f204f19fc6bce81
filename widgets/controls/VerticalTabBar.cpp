#include "VerticalTabBar.h"

#include <QFontMetrics>
#include <QStyleOptionTab>
#include <QStylePainter>

VerticalTabBar::VerticalTabBar()
    : QTabBar(nullptr)
{
}

QSize VerticalTabBar::tabSizeHint(int index) const
{
    // The label lies flat, so the tab needs a north tab's room for it: a west
    // tab's size turned over gives the padding of the wrong sides (a style
    // sheet's "6px 8px" cut the label's first and last letters).
    QStyleOptionTab option;
    initStyleOption(&option, index);
    option.shape = QTabBar::RoundedNorth;
    const QFontMetrics metrics = fontMetrics();
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize icon = option.icon.isNull() ? QSize() : option.iconSize;
    const QSize contents(metrics.size(Qt::TextShowMnemonic, option.text).width() + icon.width()
                             + (icon.isEmpty() ? 0 : 4) + hframe,
                         qMax(metrics.height(), icon.height()) + vframe);
    const QSize flat = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
    return flat.expandedTo(QTabBar::tabSizeHint(index).transposed());
}

void VerticalTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionTab option;
    for (int index = 0; index < count(); ++index) {
        initStyleOption(&option, index);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        // The tab is as wide as a west tab is tall, so its label fits lying
        // flat: drawn as a north tab's label it stands upright without
        // turning the painter, and a style sheet's padding goes where the
        // tab's size left room for it (turned, it clipped the label).
        option.shape = QTabBar::RoundedNorth;
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
}
