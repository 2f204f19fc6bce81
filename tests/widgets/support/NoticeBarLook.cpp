/*
 * Judges a notice bar from a grabbed image and the live widgets together: places and sizes come
 * from the widgets, colours from the pixels. The checks go from the bar's background to each
 * message label and then to the close button, and the first that fails returns its message. Widget
 * rectangles are used directly as image coordinates, so the image must be a grab of the same top
 * widget at one image pixel per logical pixel.
 */
#include "NoticeBarLook.h"

#include "NoticeBar.h"
#include "PaintTestSupport.h"
#include "StyleHelper.h"

#include <QLabel>
#include <QPushButton>

namespace kavtest {

namespace {

QRect areaIn(const QWidget *widget, const QWidget *top)
{
    return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size());
}

} // namespace

QString noticeBarLookProblem(const QImage &pixels, const NoticeBar *bar, const QWidget *top)
{
    if (!bar->isVisible())
        return QStringLiteral("the bar is hidden");
    const QColor accent = StyleHelper::ThemeColor(QStringLiteral("--n-accent"));
    const QRect barArea = areaIn(bar, top);
    // The margin left of the first line is bare background.
    const QColor background = pixelAt(pixels, barArea.left() + 4, barArea.top() + 4);
    if (!sameColour(background, accent, 8))
        return QStringLiteral("the bar is %1, not the accent %2").arg(background.name(), accent.name());
    const QRect window(QPoint(0, 0), top->size());
    const QList<QLabel *> labels = bar->findChildren<QLabel *>();
    if (labels.size() != bar->messages().size())
        return QStringLiteral("%1 lines for %2 messages").arg(labels.size()).arg(bar->messages().size());
    for (const QLabel *label : labels) {
        const QRect area = areaIn(label, top);
        if (!label->isVisible() || !window.contains(area))
            return QStringLiteral("not all on show: %1").arg(label->text());
        if (label->heightForWidth(label->width()) > label->height())
            return QStringLiteral("cut short: %1").arg(label->text());
        // At least 30 pixels must differ from the accent, and one must be near white, so text
        // drawn in some other colour fails too.
        if (inkCount(pixels, area, accent) < 30 || colourBounds(pixels, Qt::white, 40, area).isEmpty())
            return QStringLiteral("not drawn in white: %1").arg(label->text());
    }
    const QPushButton *close = bar->closeButton();
    const QRect closeArea = areaIn(close, top);
    if (!close->isVisible() || !window.contains(closeArea))
        return QStringLiteral("the close button is not on show");
    if (close->fontMetrics().horizontalAdvance(close->text()) > close->contentsRect().width())
        return QStringLiteral("the close button's text is cut: %1").arg(close->text());
    // The inset of 2 pixels leaves the button's edge out; the white must span a third of the
    // width, so 30 pixels of a 90 pixel button.
    if (colourBounds(pixels, Qt::white, 40, closeArea.adjusted(2, 2, -2, -2)).width() < closeArea.width() / 3)
        return QStringLiteral("the close button's text is not drawn in white");
    return QString();
}

} // namespace kavtest
