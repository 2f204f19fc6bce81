/*
 * Draws a thin rule down the middle of each handle of a splitter. QSplitter calls createHandle()
 * itself as panels are added, so every handle is a RuledHandle without further set-up.
 */
#include "PanelRowSplitter.h"

#include "StyleHelper.h"

#include <QPainter>
#include <QSplitterHandle>

namespace {

class RuledHandle : public QSplitterHandle
{
public:
    RuledHandle(Qt::Orientation orientation, QSplitter *parent) : QSplitterHandle(orientation, parent)
    {
        // Painted anew in the colour of the theme switched to.
        StyleHelper::Link(this, [this] { update(); }, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor rule = StyleHelper::ThemeColor(QStringLiteral("--n-sub-text"), QColor(0x66, 0x66, 0x66));
        // The panels lie side by side, so the rule stands upright: in a handle 11 wide it fills
        // column 5, with 5 pixels free on either side.
        if (orientation() == Qt::Horizontal)
            painter.fillRect(QRect(width() / 2, 0, 1, height()), rule);
        else
            painter.fillRect(QRect(0, height() / 2, width(), 1), rule);
    }
};

} // namespace

PanelRowSplitter::PanelRowSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kHandleWidth);
}

QSplitterHandle *PanelRowSplitter::createHandle()
{
    return new RuledHandle(orientation(), this);
}
