/*
 * Holds the themes and style sheets of the application and applies one theme at a time. Theme
 * files become maps of named values and style files stay as templates; selectTheme picks a map,
 * fills the templates from it, sets style, palette and sheet, and then emits changed(). Widgets
 * follow through Link, whose callables run on that signal and read the values again. Custom values
 * take precedence over theme values, both in lookups and in the sheets. Files have to be added
 * before the selectTheme call that is to use them.
 */
#include "StyleHelper.h"

#include "PlaceholderInk.h"

#include "AbstractSettings.h"
#include "MediaHelper.h"
#include "NRectangle.h"
#include "PlatformColorScheme.h"
#include "UIHelper.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaType>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The display texts of ColorThemeEnum, for the translation catalogues.
[[maybe_unused]] const char *const colorThemeTexts[] = {
    QT_TRANSLATE_NOOP("ColorThemeEnum", "System"),
    QT_TRANSLATE_NOOP("ColorThemeEnum", "Light"),
    QT_TRANSLATE_NOOP("ColorThemeEnum", "Dark"),
};

// Leaves text untouched when the file cannot be opened. An empty file counts as read.
bool readText(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

// The application font's size in pixels. A font set in points has no pixel
// size (-1), which would give the sheet a size of "-1px": it is converted at
// the screen's logical resolution instead.
int fontPixelSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // Used when there is no GUI application or no screen to ask.
    qreal dpi = 96.0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
    }
    // A 9 point font at 96 dpi gives 9 * 96 / 72 = 12 pixels. The lower bound keeps a tiny font
    // from rounding to 0.
    return qMax(1, qRound(font.pointSizeF() * dpi / 72.0));
}

// Replaces every occurrence of name by value in one pass. A value that holds
// its own name would make "replace while it occurs" endless.
void substitute(QString &text, const QMap<QString, QString> &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Replacing an empty string would insert the value around every character of the text.
        if (!it.key().isEmpty())
            text.replace(it.key(), it.value());
    }
}

// The number a settings value stands for when it is an enum value or a
// number (a text is never read as one); -1 otherwise.
int settingNumber(const QVariant &value)
{
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Only whole numbers count: 2.0 gives 2, 1.5 gives -1. The bound keeps the conversion
        // within the range of int; NaN fails the first comparison and gives -1.
        return number == std::floor(number) && std::abs(number) < 1e9 ? int(number) : -1;
    }
    default:
        // Enum types have ids of their own that no case can list, so they are recognised by their
        // flag and converted below. A string ends here, so the text "2" gives -1.
        if (!(type.flags() & QMetaType::IsEnumeration))
            return -1;
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : -1;
}

} // namespace

StyleHelper::StyleHelper()
{
    qRegisterMetaType<StyleHelper::ColorThemeEnum>("StyleHelper::ColorThemeEnum");
    const QFont font = QGuiApplication::font();
    // The quotes keep a family name with spaces together as one name in the sheet.
    customValues.insert(QStringLiteral("--n-font-family"), QLatin1Char('\'') + font.family() + QLatin1Char('\''));
    customValues.insert(QStringLiteral("--n-font-size"), QString::number(fontPixelSize(font)) + QLatin1String("px"));
    customValues.insert(QStringLiteral("--n-font-weight"), QStringLiteral("normal"));
    customValues.insert(QStringLiteral("--n-min-btn-size"), QStringLiteral("16px"));
    customValues.insert(QStringLiteral("--n-opt-btn-size"), QStringLiteral("24px"));
    // Gives "20.8px": the 'g' format drops trailing zeros, and QString::number writes a decimal
    // point in every locale.
    customValues.insert(QStringLiteral("--n-min-height"), QString::number(20.8, 'g', 6) + QLatin1String("px"));
}

StyleHelper *StyleHelper::Instance()
{
    // The constructor reads the application font once, on the first call; a font set on the
    // application later does not reach these values by itself.
    static StyleHelper *const instance = new StyleHelper();
    return instance;
}

void StyleHelper::addStyleFile(QString path)
{
    QString text;
    if (!readText(path, text)) {
        qDebug() << "STYLE FILE NOT ADDED" << path;
        return;
    }
    // The text is stored with its variable names still in it, so that each selectTheme can fill it
    // with another theme's values. The sheet in force does not change until then.
    styleFiles.insert(path, text);
}

void StyleHelper::addThemeFile(QString path, QString name)
{
    QString text;
    if (!readText(path, text))
        return;
    // Adding a name again replaces its values, but currentValues is a separate copy: the theme in
    // force changes only when it is selected again.
    themeMap.insert(name, parseTheme(text));
}

void StyleHelper::setCustomValue(QString name, QString value)
{
    // The signal makes the bindings read the new value at once. The application's style sheet is
    // not rebuilt here; it picks the value up at the next selectTheme.
    customValues.insert(name, value);
    emit changed();
}

QMap<QString, QString> StyleHelper::parseTheme(QString text)
{
    text.remove(QLatin1String(":root {"));
    text.remove(QLatin1Char('}'));
    QMap<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming first also removes the carriage return of a Windows line end, which would
        // otherwise hide the semicolon from the next test.
        line = line.trimmed();
        if (line.endsWith(QLatin1Char(';')))
            line.chop(1);
        // "--n-bg: #fff;" gives the name "--n-bg" and the value "#fff". The blank after the colon
        // is required: a line without ": ", or with more than one, is skipped. When a name occurs
        // twice, the later line wins.
        const QStringList parts = line.split(QLatin1String(": "));
        if (parts.size() != 2)
            continue;
        values.insert(parts.at(0).trimmed(), parts.at(1).trimmed());
    }
    return values;
}

QString StyleHelper::chooseStyle(const QString &wanted, const QStringList &available)
{
    // The exact match has to come first: the loop below would accept "Windows" for "windowsvista"
    // if it stood earlier in the list.
    if (available.contains(wanted))
        return wanted;
    // Finds a key contained in the wanted name, ignoring case: "windowsvista" with only "Windows"
    // and "Fusion" available gives "Windows". If nothing matches, the first available style is
    // taken, and an empty list gives an empty string.
    for (const QString &key : available) {
        if (wanted.contains(key, Qt::CaseInsensitive))
            return key;
    }
    return available.isEmpty() ? QString() : available.first();
}

void StyleHelper::selectTheme(QString name)
{
    // An unknown name keeps the theme in force, but changed() is still emitted, so the bindings
    // run again either way.
    if (themeMap.contains(name)) {
        current = name;
        dark = name.contains(QLatin1String("dark"), Qt::CaseInsensitive);
        // Has to be set before the sheet and the palette are made, since replaceThemeColors and
        // themePalette both read it.
        currentValues = themeMap.value(name);

        QString sheet;
        for (auto it = styleFiles.constBegin(); it != styleFiles.constEnd(); ++it)
            sheet += replaceThemeColors(it.value()) + QLatin1String("\r\n");

        // Style sheets and widget styles belong to a widgets application; a
        // plain GUI application still gets the values and the signal.
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const QString style = chooseStyle(dark ? QStringLiteral("Fusion") : QStringLiteral("windowsvista"),
                                              QStyleFactory::keys());
            if (!style.isEmpty())
                QApplication::setStyle(style);
            // Setting a style resets the palette to the style's own light one,
            // and whatever the sheet does not paint (scroll-area viewports,
            // splitter panes, progress grooves, painted widgets) takes its
            // colours from the palette: it follows the theme as well. The
            // sheet comes last, so that it polishes on the theme's palette.
            QApplication::setPalette(themePalette());
            // Created on the first selection only, since selectTheme runs many times, and owned by
            // the application. It is installed ahead of the sheet so that it sees the events the
            // sheet causes.
            static PlaceholderInk *placeholders = nullptr;
            if (!placeholders) {
                placeholders = new PlaceholderInk(app);
                app->installEventFilter(placeholders);
            }
            app->setStyleSheet(sheet);
        }
    }
    // Emitted last, so that bindings find the new values, style and palette in place. Link
    // connects directly, so they have all run when this returns.
    emit changed();
}

QPalette StyleHelper::themePalette() const
{
    // Starting from the style's own palette gives roles without a theme colour a fresh default
    // instead of a leftover of the previous theme. selectTheme therefore sets the style before
    // calling this.
    QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    const auto set = [&](QPalette::ColorRole role, const char *variable) {
        const QColor colour = getThemeColor(QLatin1String(variable));
        // A colour that is not valid leaves the style's own colour for that role.
        if (colour.isValid())
            palette.setColor(role, colour);
    };
    set(QPalette::Window, "--n-bg");
    set(QPalette::WindowText, "--n-text");
    set(QPalette::Base, "--n-field-bg");
    set(QPalette::AlternateBase, "--n-idle-bg");
    set(QPalette::Text, "--n-text");
    set(QPalette::Button, "--n-btn-bg");
    set(QPalette::ButtonText, "--n-text");
    set(QPalette::Highlight, "--n-accent");
    set(QPalette::HighlightedText, "--n-text");
    set(QPalette::ToolTipBase, "--n-tooltip-bg");
    set(QPalette::ToolTipText, "--n-tooltip-color");
    set(QPalette::PlaceholderText, "--n-sub-text");
    set(QPalette::Link, "--n-link-text");
    set(QPalette::LinkVisited, "--n-link-text");
    // Has to follow the calls above: setting a role without a group sets it for all groups, which
    // would overwrite the disabled colour.
    const QColor disabled = getThemeColor(QStringLiteral("--n-disabled-text"));
    if (disabled.isValid()) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

QList<QString> StyleHelper::themes() const
{
    return themeMap.keys();
}

QString StyleHelper::currentTheme() const
{
    return current;
}

bool StyleHelper::isDark() const
{
    return dark;
}

QString StyleHelper::getThemeValue(const QString &name, QString fallback) const
{
    // The fallback is only for names found in neither map; a value stored as an empty string is
    // returned as it is.
    if (const auto custom = customValues.constFind(name); custom != customValues.constEnd())
        return custom.value();
    if (const auto value = currentValues.constFind(name); value != currentValues.constEnd())
        return value.value();
    return fallback;
}

QColor StyleHelper::getThemeColor(const QString &name, QColor fallback) const
{
    // A known name whose text is no colour, such as "24px", gives an invalid colour rather than
    // the fallback, so callers that need a colour test isValid().
    if (!customValues.contains(name) && !currentValues.contains(name))
        return fallback;
    return QColor(getThemeValue(name));
}

QColor StyleHelper::ThemeColor(const QString &name, QColor fallback)
{
    return Instance()->getThemeColor(name, fallback);
}

QString StyleHelper::ThemeValue(const QString &name, QString fallback)
{
    return Instance()->getThemeValue(name, fallback);
}

QColor StyleHelper::mainColor() const
{
    return dark ? darkMainColor : lightMainColor;
}

QColor StyleHelper::MainColor()
{
    return Instance()->mainColor();
}

namespace {

double relativeLuminance(const QColor &colour)
{
    // Undoes the sRGB curve, so that the weighted sum is linear in light: 0 for black, 1 for
    // white. Alpha plays no part.
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double StyleHelper::ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The order of the arguments does not matter. The result runs from 1 for equal colours to 1.05
    // / 0.05 = 21 for black and white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Keeps the ink's hue and saturation and moves its lightness in steps of 3, away from the
// background, until the ratio is met. An ink that already meets it, or an invalid colour on either
// side, returns the ink unchanged.
QColor StyleHelper::ReadableOn(const QColor &ink, const QColor &background, double ratio)
{
    if (!ink.isValid() || !background.isValid() || ContrastRatio(ink, background) >= ratio)
        return ink;
    // Towards whichever end of the scale stands further from the background.
    const bool lighter = ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background);
    const QColor hsl = ink.toHsl();
    // A grey has no hue and reports -1, which fromHsl accepts.
    const int hue = hsl.hslHue();
    const int saturation = hsl.hslSaturation();
    // The steps can pass over the end of the scale: from 250 upwards, 250 and 253 are tried and
    // 256 ends the loop. Pure white or black is therefore left to the lines below.
    for (int lightness = hsl.lightness(); lightness >= 0 && lightness <= 255; lightness += lighter ? 3 : -3) {
        const QColor shade = QColor::fromHsl(hue, saturation, lightness, ink.alpha()).toRgb();
        if (ContrastRatio(shade, background) >= ratio)
            return shade;
    }
    // Returned without another test. The better of white and black reaches at least about 4.58 on
    // any background, so a ratio of 4.5 is met here, but a higher one may not be.
    QColor end = lighter ? QColor(Qt::white) : QColor(Qt::black);
    end.setAlpha(ink.alpha());
    return end;
}

QString StyleHelper::ReadableName(const QColor &ink, double ratio)
{
    // name() gives "#rrggbb", so the alpha that ReadableOn keeps is dropped. White stands in for
    // the background when the theme does not define one.
    return ReadableOn(ink, ThemeColor(QStringLiteral("--n-bg"), Qt::white), ratio).name();
}

QString StyleHelper::replaceThemeColors(QString text) const
{
    // Custom values go first, so that they win over theme values as in getThemeValue. A custom
    // value may itself name a theme variable, which the second pass then resolves.
    substitute(text, customValues);
    substitute(text, currentValues);
    return text;
}

// --- Bindings -------------------------------------------------------------

void StyleHelper::Link(QObject *owner, std::function<void()> fn, bool callNow)
{
    StyleHelper *helper = Instance();
    if (!fn)
        return;
    // The owner is the context, so Qt cuts the connection with the owner even
    // if the holder's own watch of it were ever skipped.
    QObject *context = owner ? owner : helper;
    // The direct connection runs fn inside the emission, so a caller of selectTheme finds bound
    // widgets already updated when it returns.
    const QMetaObject::Connection connection =
        connect(helper, &StyleHelper::changed, context, fn, Qt::DirectConnection);
    helper->bindings.append(connection, helper, context);
    // Without this call, nothing is applied until the next changed().
    if (callNow)
        fn();
}

void StyleHelper::Clean()
{
    Instance()->bindings.clear();
}

QIcon StyleHelper::ColoredIcon(QString path, QString darkColour, QString lightColour)
{
    // Chosen for the theme in force at the call. Nothing is linked, so the icon does not follow a
    // later change of theme.
    return MediaHelper::iconColored(path, Instance()->isDark() ? darkColour : lightColour, MediaHelper::Ink);
}

void StyleHelper::bindIconPair(QObject *target, const QIcon &light, const QIcon &dark,
                               std::function<void(const QIcon &)> show)
{
    // Without a dark icon there is nothing to switch, so the light one is shown once and no
    // binding is made.
    if (dark.isNull()) {
        show(light);
        return;
    }
    // Both icons are copied into the binding, so a theme change only picks between them. show may
    // hold a plain pointer to target, because target is the context of the connection and the
    // callable is not run after its destruction.
    Link(target, [this, light, dark, show] { show(isDark() ? dark : light); });
}

void StyleHelper::setButtonIcon(QPushButton *button, QIcon light, QIcon dark)
{
    if (button)
        bindIconPair(button, light, dark, [button](const QIcon &icon) { button->setIcon(icon); });
}

void StyleHelper::setButtonIcon(QPushButton *button, QString path, QString darkColour)
{
    // The plain icon serves the light theme; the dark theme gets the same file with its ink
    // replaced by darkColour.
    if (button)
        setButtonIcon(button, MediaHelper::icon(path), MediaHelper::iconColored(path, darkColour, MediaHelper::Ink));
}

void StyleHelper::SetButtonIcon(QPushButton *button, QIcon light, QIcon dark)
{
    Instance()->setButtonIcon(button, light, dark);
}

void StyleHelper::SetButtonIcon(QPushButton *button, QString path, QString darkColour)
{
    Instance()->setButtonIcon(button, path.replace(QLatin1String("qrc:/"), QLatin1String(":/")), darkColour);
}

void StyleHelper::setLabelIcon(QLabel *label, QIcon light, QIcon dark)
{
    if (!label)
        return;
    // The size is taken once, at the call, and used for every later theme, so the label should
    // have its final size by then.
    const QSize size = label->size();
    bindIconPair(label, light, dark,
                 [label, size](const QIcon &icon) { label->setPixmap(icon.pixmap(size, QIcon::Normal, QIcon::Off)); });
}

void StyleHelper::setLabelIcon(QLabel *label, QString path, QString darkColour)
{
    if (label)
        setLabelIcon(label, MediaHelper::icon(path), MediaHelper::iconColored(path, darkColour, MediaHelper::Ink));
}

void StyleHelper::SetLabelIcon(QLabel *label, QIcon light, QIcon dark)
{
    Instance()->setLabelIcon(label, light, dark);
}

void StyleHelper::SetLabelIcon(QLabel *label, QString path, QString darkColour)
{
    Instance()->setLabelIcon(label, path.replace(QLatin1String("qrc:/"), QLatin1String(":/")), darkColour);
}

void StyleHelper::setMenuActionIcon(QAction *action, QIcon light, QIcon dark)
{
    if (action)
        bindIconPair(action, light, dark, [action](const QIcon &icon) { action->setIcon(icon); });
}

void StyleHelper::setMenuActionIcon(QAction *action, QString path, QString darkColour)
{
    if (action)
        setMenuActionIcon(action, MediaHelper::icon(path),
                          MediaHelper::iconColored(path, darkColour, MediaHelper::Ink));
}

void StyleHelper::setButtonIconThemeColor(QPushButton *button, QString path, QString variable)
{
    if (!button)
        return;
    // The colour is looked up on each run, so the icon follows the variable through every theme.
    // Returning to an earlier colour finds its icon in MediaHelper's cache.
    Link(button, [this, button, path, variable] {
        button->setIcon(MediaHelper::iconColored(path, getThemeValue(variable, QStringLiteral("#000")),
                                                 MediaHelper::Ink));
    });
}

QString StyleHelper::themeForSetting(const QVariant &value)
{
    // Numbers and enum values are compared first; texts give -1 and are judged by their wording
    // below, so "Dark blue" selects "dark". Whatever matches nothing, an unset value included,
    // selects "light".
    const int number = settingNumber(value);
    if (number == System)
        return PlatformColorScheme::Instance()->isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    if (number == Dark)
        return QStringLiteral("dark");
    if (value.toString().contains(QLatin1String("dark"), Qt::CaseInsensitive))
        return QStringLiteral("dark");
    return QStringLiteral("light");
}

void StyleHelper::InterlinkTheme(AbstractSettings *settings, QString property)
{
    if (!settings || property.isEmpty())
        return;
    // The settings object is the context of both connections: neither callable
    // can run once it is gone.
    const auto apply = [settings, property] {
        // The setting is read anew on each run, so one callable serves the start, a changed
        // setting and a changed desktop.
        Instance()->selectTheme(themeForSetting(settings->getValue(property, QVariant())));
    };
    connect(settings, &AbstractSettings::propertyChanged, settings, [apply, property](QString name) {
        if (name == property)
            apply();
    });
    connect(PlatformColorScheme::Instance(), &PlatformColorScheme::changed, settings, [settings, property, apply] {
        // A change of the desktop's scheme matters only while the setting follows the system; a
        // fixed choice of light or dark stays as it is.
        if (settingNumber(settings->getValue(property, QVariant())) == System)
            apply();
    });
    // Applies the stored setting at once, so the theme files have to be added before
    // InterlinkTheme is called.
    apply();
}

// --- Panel colours ---------------------------------------------------------

void StyleHelper::setStyledBackground(QWidget *widget, QString variable, QColor fallback)
{
    if (!widget)
        return;
    // The colour is looked up by name on each run, so the binding keeps the variable and fallback,
    // not a colour.
    Link(widget, [this, target = QPointer<QWidget>(widget), variable, fallback] {
        if (target)
            UIHelper::ChangeBackground(target, getThemeColor(variable, fallback));
    });
}

void StyleHelper::setNRectColor(NRectangle *rect, QString variable, QString, QColor fallback)
{
    if (!rect)
        return;
    Link(rect, [this, target = QPointer<NRectangle>(rect), variable, fallback] {
        if (target)
            target->setBackground(getThemeColor(variable, fallback));
    });
}

void StyleHelper::setNRectColorWithBorder(NRectangle *rect, QString backgroundVariable, QString borderVariable,
                                          QColor backgroundFallback, QColor borderFallback)
{
    if (!rect)
        return;
    // The names and fallbacks are copied, since the binding outlives this call. One binding sets
    // both colours, so they change together.
    Link(rect, [=, this, target = QPointer<NRectangle>(rect)] {
        if (!target)
            return;
        target->setBackground(getThemeColor(backgroundVariable, backgroundFallback));
        target->setBorderColor(getThemeColor(borderVariable, borderFallback));
    });
}

NRectangle *StyleHelper::Wrap(QWidget *content, QString variable, QString secondVariable)
{
    // The rectangle has no parent yet: it belongs to the caller until it is put into a layout or
    // given one.
    auto *rect = new NRectangle(Qt::transparent);
    Instance()->setNRectColor(rect, variable, secondVariable, Qt::transparent);
    if (content) {
        auto *layout = new QVBoxLayout(rect);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding content to the layout makes the rectangle its parent, so content is destroyed
        // along with it.
        layout->addWidget(content);
    }
    return rect;
}
