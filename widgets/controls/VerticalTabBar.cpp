#include "VerticalTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

VerticalTabBar::VerticalTabBar()
    : QTabBar(nullptr)
{
}

QSize VerticalTabBar::tabSizeHint(int index) const
{
    return QTabBar::tabSizeHint(index).transposed();
}

void VerticalTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionTab option;
    for (int index = 0; index < count(); ++index) {
        initStyleOption(&option, index);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        painter.save();
        // The style writes a west tab's label downwards; turning the painter
        // a quarter back about the tab's centre sets it upright again.
        QRect upright(QPoint(), option.rect.size().transposed());
        upright.moveCenter(option.rect.center());
        option.rect = upright;
        const QPoint centre = tabRect(index).center();
        painter.translate(centre);
        painter.rotate(90);
        painter.translate(-centre);
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
        painter.restore();
    }
}
