#pragma once

#include "ConnectionHelper.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>

class AbstractSettings;
class NRectangle;
class QAction;
class QLabel;
class QPushButton;
class QWidget;

// The application's one theme manager. It keeps the themes (maps of "--n-"
// variables to value texts), the style-sheet templates and the values set in
// code, turns the templates into the application's style sheet for the
// selected theme, picks the widget style and announces every change with
// changed().
//
// Call order at start-up: set the application font first (the manager takes
// its family and size on creation), then addStyleFile / addThemeFile /
// setCustomValue, then selectTheme (usually through InterlinkTheme). Before
// the first selectTheme lookups see only custom values and fallbacks.
//
// Reading colours: ThemeColor / ThemeValue are one-shot lookups. Anything that
// must follow theme changes binds through Link or one of the icon setters:
// they apply at once and again inside every changed(), in the order they were
// made, until their owner is destroyed or Clean() runs. Bindings for one
// target accumulate; nothing replaces an earlier one.
//
// GUI thread only. The instance is created on first use and never destroyed.
class StyleHelper : public QObject
{
    Q_OBJECT
public:
    enum ColorThemeEnum { System = 0, Light = 1, Dark = 2 };
    Q_ENUM(ColorThemeEnum)

    static StyleHelper *Instance();

    // Reads the file and keeps its text under its path (a second call with the
    // same path replaces it). Takes effect at the next selectTheme. An
    // unreadable file is not kept.
    void addStyleFile(QString path);
    // Reads the ":root { --n-x: value; }" file as the theme `name`, replacing
    // a theme of that name. The current values stay until the next
    // selectTheme. An unreadable file registers nothing.
    void addThemeFile(QString path, QString name);
    // Wins over every theme. Lookups see it at once; the installed sheet only
    // after the next selectTheme. Emits changed().
    void setCustomValue(QString name, QString value);
    // Makes a registered theme (exact name) current, installs the sheet and
    // the widget style. Emits changed() in every case, also for an unknown
    // name, which changes nothing else.
    void selectTheme(QString name);

    QList<QString> themes() const;      // ascending
    QString currentTheme() const;       // empty before the first selection
    bool isDark() const;

    // Custom value, else the current theme's value, else the fallback.
    QColor getThemeColor(const QString &name, QColor fallback = QColor()) const;
    QString getThemeValue(const QString &name, QString fallback = QString()) const;
    static QColor ThemeColor(const QString &name, QColor fallback = QColor());
    static QString ThemeValue(const QString &name, QString fallback = QString());

    // The icon ink: #303030 in a light theme, white in a dark one.
    QColor mainColor() const;
    static QColor MainColor();

    // The contrast of two colours as the accessibility guidelines measure it,
    // from 1 (the same luminance) to 21 (black on white); alpha is ignored.
    static double ContrastRatio(const QColor &a, const QColor &b);
    // The ink itself when it reaches the ratio against the background, else
    // the nearest shade of its hue that does: lighter on a dark background,
    // darker on a light one (white or black at the end of the road).
    static QColor ReadableOn(const QColor &ink, const QColor &background, double ratio);
    // ReadableOn against the current theme's "--n-bg", as a style-sheet text.
    static QString ReadableName(const QColor &ink, double ratio);

    // Replaces every defined variable name in the text by its value (custom
    // values first, then the current theme's, each in ascending name order).
    // Unknown names stay as they are.
    QString replaceThemeColors(QString text) const;

    // --- Bindings ---------------------------------------------------------

    // Runs fn inside every changed() for as long as owner lives (and once now
    // when callNow). The owner is the connection's context: the binding dies
    // with it. A null owner binds for the life of the manager. Clean() cuts
    // every binding made here.
    static void Link(QObject *owner, std::function<void()> fn, bool callNow = true);
    static void Clean();

    // One-shot and unbound: the icon at path recoloured from the ink
    // (#303030) to darkColour in a dark theme, to lightColour otherwise.
    static QIcon ColoredIcon(QString path, QString darkColour = QStringLiteral("#FFF"),
                             QString lightColour = QStringLiteral("#303030"));

    // Bound: `light` in a light theme, `dark` in a dark one. A null dark icon
    // sets `light` once without binding. Null targets are ignored.
    void setButtonIcon(QPushButton *button, QIcon light, QIcon dark);
    // The plain icon at path, and in a dark theme the same icon recoloured
    // from the ink to darkColour.
    void setButtonIcon(QPushButton *button, QString path, QString darkColour = QStringLiteral("#FFF"));
    static void SetButtonIcon(QPushButton *button, QIcon light, QIcon dark);
    static void SetButtonIcon(QPushButton *button, QString path, QString darkColour = QStringLiteral("#FFF"));

    // As for buttons; the pixmap keeps the label's size of the moment of the
    // call, whatever the label's size later.
    void setLabelIcon(QLabel *label, QIcon light, QIcon dark);
    void setLabelIcon(QLabel *label, QString path, QString darkColour = QStringLiteral("#FFF"));
    static void SetLabelIcon(QLabel *label, QIcon light, QIcon dark);
    static void SetLabelIcon(QLabel *label, QString path, QString darkColour = QStringLiteral("#FFF"));

    void setMenuActionIcon(QAction *action, QIcon light, QIcon dark);
    void setMenuActionIcon(QAction *action, QString path, QString darkColour = QStringLiteral("#FFF"));

    // Bound: the icon at path recoloured from the ink to the variable's
    // current value ("#000" when nothing defines it).
    void setButtonIconThemeColor(QPushButton *button, QString path, QString variable);

    // Makes the settings property (a ColorThemeEnum, or a text) choose the
    // theme: now, on every change of that property, and, while it holds
    // System, on every change of the desktop's colour scheme. Both
    // connections live as long as the settings object.
    static void InterlinkTheme(AbstractSettings *settings, QString property);

    // --- Panel colours (bound like the icon setters) ------------------------

    // The widget's solid background (UIHelper::ChangeBackground) in the
    // variable's colour, or the fallback when nothing defines it.
    void setStyledBackground(QWidget *widget, QString variable, QColor fallback = Qt::transparent);
    // The panel's fill in the variable's colour. secondVariable is accepted
    // from callers and binds nothing.
    void setNRectColor(NRectangle *rect, QString variable, QString secondVariable = QString(),
                       QColor fallback = Qt::transparent);
    // Fill from the first variable, then the outline from the second.
    void setNRectColorWithBorder(NRectangle *rect, QString backgroundVariable, QString borderVariable,
                                 QColor backgroundFallback = Qt::transparent,
                                 QColor borderFallback = Qt::transparent);
    // A new parentless panel bound through setNRectColor (transparent
    // fallback), holding content in a margin-less column when content is
    // given. The caller owns the panel.
    static NRectangle *Wrap(QWidget *content, QString variable, QString secondVariable = QString());

signals:
    void changed();

protected:
    // The application has one manager, Instance(); a separate one only serves
    // to examine the manager's own state (it still installs the sheet).
    StyleHelper();

    // ":root {" and "}" dropped, one "name: value" per line; other lines are
    // skipped, a later line wins over an earlier one of the same name.
    static QMap<QString, QString> parseTheme(QString text);
    // The application palette in the current theme's colours.
    QPalette themePalette() const;
    // The style to install for the wanted name out of the available keys:
    // the exact key, else the first key contained in the wanted name
    // (ignoring case), else the first key; empty when there are none.
    static QString chooseStyle(const QString &wanted, const QStringList &available);

private:
    // Shows `light` once when `dark` is null, else binds the pair to target.
    void bindIconPair(QObject *target, const QIcon &light, const QIcon &dark,
                      std::function<void(const QIcon &)> show);
    // Theme from a settings value: System follows the desktop.
    static QString themeForSetting(const QVariant &value);

    bool dark = false;
    QMap<QString, QString> currentValues;
    QMap<QString, QMap<QString, QString>> themeMap;
    QMap<QString, QString> styleFiles;
    QMap<QString, QString> customValues;
    QString current;
    ConnectionHelper bindings{QStringLiteral("StyleHelper")};
    QColor lightMainColor{0x30, 0x30, 0x30};
    QColor darkMainColor{Qt::white};
};
