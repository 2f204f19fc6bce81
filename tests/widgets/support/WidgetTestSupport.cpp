/*
 * Drives widgets as a person would and reads back what they show. Dialogs run in a real exec()
 * with timers acting from inside its loop, render() makes the images that colourAt() reads by
 * logical position, and askedTooltip() builds on shownTooltipLabel() and tooltipOnScreen().
 * Trouble is reported through return values and out parameters, not as a test failure, so the
 * caller has to check them.
 */
#include "WidgetTestSupport.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace kavtest {

void flushDeferredDeletes()
{
    // A null receiver means every object of this thread; only deferred deletions are delivered,
    // other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int execThen(QDialog &dialog, std::function<void()> act, bool *guardFired, int guardMs)
{
    bool fired = false;
    QPointer<QDialog> target(&dialog);
    // The timer cannot fire before exec() runs its loop, so act finds the dialog open. With the
    // dialog as context the call is dropped if the dialog is gone.
    QTimer::singleShot(0, &dialog, [act] { act(); });
    QTimer guard;
    guard.setSingleShot(true);
    // The guard is declared after fired and so destroyed before it; the captured reference cannot
    // outlive the variable.
    QObject::connect(&guard, &QTimer::timeout, [&fired, target] {
        fired = true;
        if (target)
            target->done(-1);
    });
    guard.start(guardMs);
    const int result = dialog.exec();
    if (guardFired)
        *guardFired = fired;
    return result;
}

QImage render(QWidget *widget)
{
    // Not grab(): it paints the palette's window colour under the widget.
    const qreal ratio = widget->devicePixelRatioF();
    // The image is sized in device pixels: a 100 x 40 widget at ratio 2 gets 200 x 80. Setting the
    // ratio on the image lets the widget go on painting in logical coordinates.
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor colourAt(const QImage &image, QPoint point, bool keepAlpha)
{
    // Scales the logical point to device pixels, so (10, 5) reads the pixel (20, 10) at ratio 2.
    QColor colour = image.pixelColor(point * image.devicePixelRatio());
    if (!keepAlpha)
        colour.setAlpha(255);
    return colour;
}

QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << edit->placeholderText();
        texts << widget->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

void dragHandle(QSplitter *splitter, int index, int by)
{
    QSplitterHandle *handle = splitter->handle(index);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const QPoint to = grip + (splitter->orientation() == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by));
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // A move changes no button, hence none as the button, but the left one must be given as held:
    // the splitter handle ignores moves without it.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), handle->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
}

QWidget *shownTooltipLabel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Qt gives its tooltip window this object name; the class itself is private to Qt.
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

bool tooltipOnScreen(const QWidget *tip, QString *where)
{
    const QRect screen = tip->screen()->availableGeometry();
    const QRect placed(tip->pos(), tip->size());
    if (screen.contains(placed))
        return true;
    *where = QStringLiteral("%1 x %2 at %3,%4 on %5 x %6 at %7,%8")
                 .arg(placed.width())
                 .arg(placed.height())
                 .arg(placed.x())
                 .arg(placed.y())
                 .arg(screen.width())
                 .arg(screen.height())
                 .arg(screen.x())
                 .arg(screen.y());
    return false;
}

QString askedTooltip(QWidget *widget, QPoint local, QString *problem)
{
    QHelpEvent help(QEvent::ToolTip, local, widget->mapToGlobal(local));
    QCoreApplication::sendEvent(widget, &help);
    QWidget *tip = nullptr;
    // The tooltip need not be up when sendEvent() returns, so this waits up to 5 seconds; the
    // condition stores the label it finds in tip.
    if (!QTest::qWaitFor([&] { return (tip = shownTooltipLabel()) != nullptr; }, 5000)) {
        *problem = QStringLiteral("no tooltip shows");
        return QString();
    }
    // One over the pointer would be hidden at once: the widget under the
    // pointer is left.
    const QPoint pointer = widget->mapToGlobal(local);
    if (QRect(tip->pos(), tip->size()).contains(pointer))
        *problem = QStringLiteral("the tooltip lies over the pointer at %1,%2").arg(pointer.x()).arg(pointer.y());
    else
        tooltipOnScreen(tip, problem);
    const QString text = QToolTip::text();
    // Rich text is laid out in a document and read back without its tags, so the caller can
    // compare words alone.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace kavtest
