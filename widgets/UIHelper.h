#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class NPushButton;
class QFrame;
class QGridLayout;
class QLabel;
class QLayout;
class QLayoutItem;
class QPushButton;
class QWidget;

// Fixed ways in which the kit and the application build and tear down
// widgets: solid backgrounds, emptying layouts, one widget alone in a
// container, and factories with the kit's conventions (pointing-hand cursor,
// theme-bound icons, object names the kit template styles).
//
// Ownership: every factory returns a new parentless widget that the caller
// owns until it puts it into a layout or gives it a parent.
//
// Deleting: ClearLayout, both Delete forms and InsertToWidget may be called
// from a signal of a widget inside what they tear down (a button that
// rebuilds its own panel). Widgets are therefore hidden at once and deleted
// later, when the event loop is back at the level the call came from (with
// their parent at the latest); layouts and layout items, which never emit,
// go at once. Code that must see the widgets gone before returning to the
// event loop sends the posted DeferredDelete events itself.
//
// Static only, no state; GUI thread only.
class UIHelper
{
public:
    UIHelper() = delete;

    // --- Backgrounds and frames ---------------------------------------------

    // The one way the system paints a solid widget background: the palette's
    // Window brush in every colour group, filled automatically.
    static void ChangeBackground(QWidget *widget, QColor colour);
    // A plain box frame of that line width in that colour (WindowText brush).
    static void ChangeBorders(QFrame *frame, int width, QColor colour);

    // --- Layouts and deletion -----------------------------------------------

    // Takes every item out from the front: nested layouts are emptied the
    // same way and deleted, widgets are deleted (later, see above), every
    // item once. The layout itself is deleted when deleteLayout is set.
    // Null is ignored.
    static void ClearLayout(QLayout *layout, bool deleteLayout = false);
    // A layout item: emptied if it is a layout, its widget deleted if it holds
    // one, the item deleted. Null is ignored.
    static void Delete(QLayoutItem *item);
    // The widget's layout emptied and deleted, then the widget deleted.
    // Null is ignored.
    static void Delete(QWidget *widget);
    // Replaces whatever the container's layout held (deleted as above) by a
    // grid holding only content at row 0, column 0 with that alignment, the
    // margin on every side and no spacing. Content that was already in the
    // old layout is kept, not deleted.
    static void InsertToWidget(QWidget *container, QWidget *content, int margin = 0,
                               Qt::Alignment alignment = Qt::Alignment());
    static void SetGridMargins(QGridLayout *grid, int margin, int verticalSpacing = 0, int horizontalSpacing = 0);

    // --- Labels --------------------------------------------------------------

    // A label styled as "QLabel { font-size: Npx; color: #rrggbb; font-weight:
    // bold; font-family: F; }": the size only when above 0, bold only when
    // asked, the family only when not empty.
    static QLabel *GenerateLabel(QString text, int fontSize = 0, QColor colour = Qt::black, bool bold = false,
                                 QString fontFamily = QString());
    static QLabel *GenerateBoldLabel(QString text, int fontSize = 0, QColor colour = Qt::black,
                                     QString fontFamily = QString());
    // A label with an object name the kit template styles ("subtext",
    // "linkButton", ...).
    static QLabel *GenerateLabelWithName(QString text, QString objectName, QWidget *parent = nullptr);
    // A label of that fixed size showing the icon at that size.
    static QLabel *GenerateIconWidget(QIcon icon, QSize size);
    static QLabel *GenerateIconWidget(QIcon icon, int width, int height);

    // --- Buttons -------------------------------------------------------------

    // Object name and style sheet are set only when not empty.
    static NPushButton *simpleBtn(const QString &text, const QString &toolTip = QString(),
                                  const QString &objectName = QString(), const QString &styleSheet = QString());
    // The icon at iconPath (none when empty), chosen by colour:
    // - empty: bound to the theme, the ink icon and in a dark theme the same
    //   recoloured to white;
    // - a theme variable ("--n-accent"): bound, recoloured from the ink to the
    //   variable's current value;
    // - any other colour: recoloured to it once, not bound.
    static NPushButton *btn(const QString &iconPath, const QString &text = QString(),
                            const QString &toolTip = QString(), QSize iconSize = QSize(24, 24),
                            const QString &objectName = QString(), const QString &styleSheet = QString(),
                            const QString &colour = QString());
    static NPushButton *btn(QIcon icon, const QString &text = QString(), const QString &toolTip = QString(),
                            QSize iconSize = QSize(24, 24), const QString &objectName = QString(),
                            const QString &styleSheet = QString());
    // Text-less buttons of the fixed size buttonSize; the path form binds the
    // theme icon pair.
    static NPushButton *imageButton(const QString &iconPath, const QString &toolTip = QString(),
                                    QSize iconSize = QSize(24, 24), QSize buttonSize = QSize(32, 32),
                                    const QString &objectName = QString(), const QString &styleSheet = QString());
    static NPushButton *imageButton(QIcon icon, const QString &toolTip = QString(), QSize iconSize = QSize(24, 24),
                                    QSize buttonSize = QSize(32, 32), const QString &objectName = QString(),
                                    const QString &styleSheet = QString());
    // Opens url (parsed tolerantly) with the desktop's default handler when
    // clicked. Labelled with text, or the url when text is empty; the tool tip
    // is toolTip, or the url.
    static QPushButton *GenerateLinkButton(QString url, QString text = QString(), QString toolTip = QString(),
                                           QString objectName = QString());
    // A flat button with the text and the plain icon at iconPath, of fixed
    // size. The last text is accepted from callers and has no effect.
    static QPushButton *GenerateSvgButton(QString text, QString iconPath, QSize iconSize, QSize buttonSize,
                                          QString styleSheet = QString(), QString unused = QString());
    // The same without text, and not flat.
    static QPushButton *GenerateSvgButton(QString iconPath, QSize iconSize, QSize buttonSize,
                                          QString styleSheet = QString(), QString unused = QString());
    // A button of fixed size with no content margins that shows the icon at
    // iconPath, the one at hoverIconPath while the pointer is over it and the
    // one at disabledIconPath while it is disabled (either path empty: the
    // normal icon). Enabling goes through NPushButton::enable/disable.
    static NPushButton *GenerateSmartSvgButton(QString iconPath, QSize iconSize, QSize buttonSize,
                                               QString hoverIconPath = QString(),
                                               QString disabledIconPath = QString(),
                                               QString styleSheet = QString());
    // A flat button without content margins. With an empty fill the plain
    // icon; otherwise the SVG drawn with its root fill replaced (no icon when
    // the file cannot be read). A valid size is both the fixed size and the
    // icon size.
    static QPushButton *FixedSizeSvg(QString iconPath, QSize size = QSize(), QString fill = QString());

    // --- SVG -------------------------------------------------------------------

    // The SVG drawn with its root fill replaced (see readSvg) into a
    // transparent pixmap of that size, or of the SVG's own size when the size
    // is not valid. Null when the file cannot be read.
    static QPixmap PixmapFromSvg(QString path, QString fill = QString(), QSize size = QSize());
    static QIcon IconFromSvg(QString path, QString fill = QString(), QSize size = QSize());
    // The pixmap of the plain icon at that size.
    static QPixmap SvgToPixmap(QString path, QSize size);

    // --- Resources -------------------------------------------------------------

    // The first path that names an existing file; empty when none does.
    static QString findValidResource(QStringList paths);

private:
    // The file's text with the value of the fill attribute written right after
    // "<svg" replaced by fill (when fill is not empty); a root element without
    // such an attribute is left as it is. Empty when the file cannot be read.
    static QString readSvg(const QString &path, const QString &fill);
    static void deleteWidgetLater(QWidget *widget);
};
