/*
 * Builds, recolours and dismantles small pieces of widget interface. The deletion functions call
 * one another down a layout tree, freeing layouts and items at once but widgets only later,
 * through the event loop. The button makers funnel into simpleBtn or a plain QPushButton and
 * differ mainly in whether the icon follows the theme through StyleHelper or is set once. The SVG
 * functions form a chain: readSvg supplies the text, PixmapFromSvg rasterises it and IconFromSvg
 * wraps the result, with an empty or null value passed along on failure.
 */
#include "UIHelper.h"

#include "CursorHelper.h"
#include "MediaHelper.h"
#include "NPushButton.h"
#include "StyleHelper.h"

#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSvgRenderer>
#include <QUrl>

// --- Backgrounds and frames -------------------------------------------------

void UIHelper::ChangeBackground(QWidget *widget, QColor colour)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(colour, Qt::SolidPattern));
    // The Window brush set above is painted by the widget itself only with this flag on; a child
    // widget otherwise lets its parent's background show through.
    widget->setAutoFillBackground(true);
    widget->setPalette(palette);
}

void UIHelper::ChangeBorders(QFrame *frame, int width, QColor colour)
{
    if (!frame)
        return;
    QPalette palette = frame->palette();
    // A plain frame is drawn in the palette's WindowText colour, so text that the frame draws in
    // that role, as a QLabel does, changes colour too.
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(colour, Qt::SolidPattern));
    frame->setPalette(palette);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(width);
}

// --- Layouts and deletion ---------------------------------------------------

void UIHelper::deleteWidgetLater(QWidget *widget)
{
    // Hidden now so that it neither shows nor takes input meanwhile; it keeps
    // its parent, so it goes with the parent if that goes first.
    widget->hide();
    // Destruction waits for the event loop, so a handler of this very widget that led here can
    // still finish.
    widget->deleteLater();
}

void UIHelper::ClearLayout(QLayout *layout, bool deleteLayout)
{
    if (!layout)
        return;
    // takeAt hands over ownership and moves the later items up, so index 0 is right on each round
    // until it returns null.
    while (QLayoutItem *item = layout->takeAt(0))
        Delete(item);
    if (deleteLayout)
        delete layout;
}

void UIHelper::Delete(QLayoutItem *item)
{
    if (!item)
        return;
    if (QLayout *layout = item->layout()) {
        // The item is the layout itself.
        ClearLayout(layout, true);
        // ClearLayout has already freed the item, since it is the same object as the layout; going
        // on to the delete below would free it twice.
        return;
    }
    if (QWidget *widget = item->widget())
        deleteWidgetLater(widget);
    // A layout item does not own its widget, so the two are deleted separately. For a spacer this
    // is the only step.
    delete item;
}

void UIHelper::Delete(QWidget *widget)
{
    if (!widget)
        return;
    // The layout goes first, which hides the widgets it manages and queues them for deletion. A
    // widget without a layout passes null here, which ClearLayout ignores.
    ClearLayout(widget->layout(), true);
    deleteWidgetLater(widget);
}

void UIHelper::InsertToWidget(QWidget *container, QWidget *content, int margin, Qt::Alignment alignment)
{
    if (!container)
        return;
    if (QLayout *old = container->layout()) {
        // The content may already sit in the old layout. Taking it out first keeps ClearLayout
        // from hiding it and queueing it for deletion.
        if (content)
            old->removeWidget(content);
        // A widget holds one layout at a time, so the old one must be gone before the grid is
        // constructed on the container.
        ClearLayout(old, true);
    }
    auto *grid = new QGridLayout(container);
    SetGridMargins(grid, margin, 0, 0);
    if (content)
        grid->addWidget(content, 0, 0, 1, 1, alignment);
}

void UIHelper::SetGridMargins(QGridLayout *grid, int margin, int verticalSpacing, int horizontalSpacing)
{
    if (!grid)
        return;
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setVerticalSpacing(verticalSpacing);
    grid->setHorizontalSpacing(horizontalSpacing);
}

// --- Labels -------------------------------------------------------------------

QLabel *UIHelper::GenerateLabel(QString text, int fontSize, QColor colour, bool bold, QString fontFamily)
{
    // Built piece by piece: size 14, pure red and bold with no family give "QLabel { font-size:
    // 14px; color: #ff0000; font-weight: bold; }". A size of 0 or less leaves the font size to the
    // surrounding style.
    QString sheet = QStringLiteral("QLabel { ");
    if (fontSize > 0)
        sheet += QStringLiteral("font-size: %1px; ").arg(fontSize);
    // name() yields the #rrggbb form, so the colour's alpha does not reach the sheet.
    sheet += QStringLiteral("color: %1; ").arg(colour.name());
    if (bold)
        sheet += QStringLiteral("font-weight: bold; ");
    if (!fontFamily.isEmpty())
        sheet += QStringLiteral("font-family: %1; ").arg(fontFamily);
    sheet += QLatin1Char('}');
    auto *label = new QLabel(text);
    label->setStyleSheet(sheet);
    return label;
}

QLabel *UIHelper::GenerateBoldLabel(QString text, int fontSize, QColor colour, QString fontFamily)
{
    return GenerateLabel(text, fontSize, colour, true, fontFamily);
}

QLabel *UIHelper::GenerateLabelWithName(QString text, QString objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QLabel *UIHelper::GenerateIconWidget(QIcon icon, QSize size)
{
    auto *label = new QLabel;
    label->setFixedSize(size);
    // The pixmap is taken once at the label's fixed size; later changes to the icon do not reach
    // the label.
    label->setPixmap(icon.pixmap(size, QIcon::Normal, QIcon::Off));
    return label;
}

QLabel *UIHelper::GenerateIconWidget(QIcon icon, int width, int height)
{
    return GenerateIconWidget(icon, QSize(width, height));
}

// --- Buttons ----------------------------------------------------------------

NPushButton *UIHelper::simpleBtn(const QString &text, const QString &toolTip, const QString &objectName,
                                 const QString &styleSheet)
{
    auto *button = new NPushButton(text);
    button->setToolTip(toolTip);
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    if (!styleSheet.isEmpty())
        button->setStyleSheet(styleSheet);
    return button;
}

NPushButton *UIHelper::btn(const QString &iconPath, const QString &text, const QString &toolTip, QSize iconSize,
                           const QString &objectName, const QString &styleSheet, const QString &colour)
{
    NPushButton *button = simpleBtn(text, toolTip, objectName, styleSheet);
    button->setIconSize(iconSize);
    // Leaves before any theme binding is made, so a button without an icon path costs nothing on a
    // theme change.
    if (iconPath.isEmpty())
        return button;
    // An empty colour binds the plain icon with a white twin for dark themes, a name starting with
    // "--" binds to that theme variable, and anything else is a fixed colour applied once that
    // ignores later theme changes.
    if (colour.isEmpty())
        StyleHelper::SetButtonIcon(button, iconPath, QStringLiteral("#FFF"));
    else if (colour.startsWith(QLatin1String("--")))
        StyleHelper::Instance()->setButtonIconThemeColor(button, iconPath, colour);
    else
        button->setIcon(MediaHelper::iconColored(iconPath, colour, MediaHelper::Ink));
    return button;
}

NPushButton *UIHelper::btn(QIcon icon, const QString &text, const QString &toolTip, QSize iconSize,
                           const QString &objectName, const QString &styleSheet)
{
    NPushButton *button = simpleBtn(text, toolTip, objectName, styleSheet);
    button->setIcon(icon);
    button->setIconSize(iconSize);
    return button;
}

NPushButton *UIHelper::imageButton(const QString &iconPath, const QString &toolTip, QSize iconSize, QSize buttonSize,
                                   const QString &objectName, const QString &styleSheet)
{
    // The empty colour selects btn's theme-following case. The overload taking a QIcon shows the
    // given icon in every theme.
    NPushButton *button = btn(iconPath, QString(), toolTip, iconSize, objectName, styleSheet, QString());
    button->setFixedSize(buttonSize);
    return button;
}

NPushButton *UIHelper::imageButton(QIcon icon, const QString &toolTip, QSize iconSize, QSize buttonSize,
                                   const QString &objectName, const QString &styleSheet)
{
    NPushButton *button = btn(icon, QString(), toolTip, iconSize, objectName, styleSheet);
    button->setFixedSize(buttonSize);
    return button;
}

QPushButton *UIHelper::GenerateLinkButton(QString url, QString text, QString toolTip, QString objectName)
{
    auto *button = new QPushButton(text.isEmpty() ? url : text);
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    button->setToolTip(toolTip.isEmpty() ? url : toolTip);
    CursorHelper::setCursor(button, Qt::PointingHandCursor);
    // The address is captured by value because the click comes long after this call has returned.
    // TolerantMode lets QUrl correct some common mistakes, such as a space in the address.
    QObject::connect(button, &QPushButton::clicked, button,
                     [url] { QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode)); });
    return button;
}

QPushButton *UIHelper::GenerateSvgButton(QString text, QString iconPath, QSize iconSize, QSize buttonSize,
                                         QString styleSheet, QString)
{
    // The fixed size set there covers the whole button, so buttonSize has to leave room for the
    // text as well as the icon.
    QPushButton *button = GenerateSvgButton(iconPath, iconSize, buttonSize, styleSheet);
    button->setText(text);
    button->setFlat(true);
    return button;
}

QPushButton *UIHelper::GenerateSvgButton(QString iconPath, QSize iconSize, QSize buttonSize, QString styleSheet,
                                         QString)
{
    auto *button = new QPushButton;
    CursorHelper::setCursor(button, Qt::PointingHandCursor);
    button->setIcon(MediaHelper::icon(iconPath));
    button->setIconSize(iconSize);
    button->setFixedSize(buttonSize);
    if (!styleSheet.isEmpty())
        button->setStyleSheet(styleSheet);
    return button;
}

NPushButton *UIHelper::GenerateSmartSvgButton(QString iconPath, QSize iconSize, QSize buttonSize,
                                              QString hoverIconPath, QString disabledIconPath, QString styleSheet)
{
    auto *button = new NPushButton;
    button->setFixedSize(buttonSize);
    button->setContentsMargins(0, 0, 0, 0);
    // A default-constructed QSize is invalid and keeps the button's own icon size.
    if (iconSize.isValid())
        button->setIconSize(iconSize);
    if (!styleSheet.isEmpty())
        button->setStyleSheet(styleSheet);
    const QIcon normal = MediaHelper::icon(iconPath);
    // A missing hover or disabled path falls back to the normal icon, so the selection below needs
    // no special case.
    const QIcon hovered = hoverIconPath.isEmpty() ? normal : MediaHelper::icon(hoverIconPath);
    const QIcon disabled = disabledIconPath.isEmpty() ? normal : MediaHelper::icon(disabledIconPath);
    // Disabled is tested before hovered, so a disabled button under the pointer shows the disabled
    // icon. The icons are captured by value and outlive this call.
    const auto showState = [button, normal, hovered, disabled] {
        if (!button->isEnabled())
            button->setIcon(disabled);
        else if (button->isHovered())
            button->setIcon(hovered);
        else
            button->setIcon(normal);
    };
    showState();
    // With the button as context both connections end with it, so the captured pointer is not used
    // after its destruction.
    QObject::connect(button, &NPushButton::mouseHoverChanged, button, showState);
    QObject::connect(button, &NPushButton::enabledStateChanged, button, showState);
    return button;
}

QPushButton *UIHelper::FixedSizeSvg(QString iconPath, QSize size, QString fill)
{
    auto *button = new QPushButton;
    button->setFlat(true);
    button->setContentsMargins(0, 0, 0, 0);
    CursorHelper::setCursor(button, Qt::PointingHandCursor);
    if (fill.isEmpty()) {
        button->setIcon(MediaHelper::icon(iconPath));
    } else {
        // A filled icon is a single pixmap rasterised at the given size. If the file cannot be
        // read or rendered, the button is left without an icon.
        const QIcon icon = IconFromSvg(iconPath, fill, size);
        if (!icon.isNull())
            button->setIcon(icon);
    }
    if (size.width() > 0 && size.height() > 0) {
        button->setFixedSize(size);
        button->setIconSize(size);
    }
    return button;
}

// --- SVG ----------------------------------------------------------------------

QString UIHelper::readSvg(const QString &path, const QString &fill)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    if (fill.isEmpty())
        return text;
    const QString marker = QStringLiteral("svg fill=");
    const qsizetype at = text.indexOf(marker);
    // The marker begins after the tag's opening bracket, so a real match is at 1 or later. Only a
    // fill written directly after the tag name matches; otherwise the text is returned unchanged.
    if (at <= 0)
        return text;
    const qsizetype open = text.indexOf(QLatin1Char('"'), at + marker.size());
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return text;
    // With fill="none" as the first attribute of an svg tag at the start of the text, the marker
    // is at 1 and the quotes at 10 and 15, so the four characters from 11 are replaced.
    text.replace(open + 1, close - open - 1, fill);
    return text;
}

QPixmap UIHelper::PixmapFromSvg(QString path, QString fill, QSize size)
{
    const QString text = readSvg(path, fill);
    if (text.isEmpty())
        return QPixmap();
    QSvgRenderer renderer(text.toUtf8());
    if (!renderer.isValid())
        return QPixmap();
    // Without a usable size in both directions the drawing's default size is taken; if that is
    // empty too, the result is a null pixmap.
    const QSize pixmapSize = size.isValid() && !size.isEmpty() ? size : renderer.defaultSize();
    if (pixmapSize.isEmpty())
        return QPixmap();
    QPixmap pixmap(pixmapSize);
    // A new pixmap's contents are undefined, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Drawing fills the whole pixmap without keeping proportions: a 16x16 drawing in a 32x16
    // pixmap comes out twice as wide.
    renderer.render(&painter);
    return pixmap;
}

QIcon UIHelper::IconFromSvg(QString path, QString fill, QSize size)
{
    const QPixmap pixmap = PixmapFromSvg(path, fill, size);
    QIcon icon;
    // Adding nothing on failure leaves the icon null, which FixedSizeSvg tests for.
    if (!pixmap.isNull())
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    return icon;
}

QPixmap UIHelper::SvgToPixmap(QString path, QSize size)
{
    return QIcon(path).pixmap(size, QIcon::Normal, QIcon::Off);
}

// --- Resources ------------------------------------------------------------------

QString UIHelper::findValidResource(QStringList paths)
{
    // The list is in order of preference: the first existing path wins, and an empty string means
    // that none exists.
    for (const QString &path : paths) {
        if (QFile::exists(path))
            return path;
    }
    return QString();
}
