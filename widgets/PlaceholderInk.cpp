#include "PlaceholderInk.h"

#include "StyleHelper.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

PlaceholderInk::PlaceholderInk(QObject *parent) : QObject(parent) {}

bool PlaceholderInk::eventFilter(QObject *watched, QEvent *event)
{
    // The style sheet sets a field's palette when it polishes the field: on a
    // live switch before StyleChange arrives, but on a field's first polish
    // after this filter has seen Polish (the widget polishes itself in its
    // own handler). The palette the sheet sets arrives as PaletteChange, so
    // the placeholder is mended after the sheet in either order; the sheet
    // keeps the mended palette from then on.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::PaletteChange)
        && (qobject_cast<QLineEdit *>(watched) || qobject_cast<QTextEdit *>(watched)
            || qobject_cast<QPlainTextEdit *>(watched) || qobject_cast<QComboBox *>(watched))) {
        auto *field = static_cast<QWidget *>(watched);
        const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-field-bg"));
        const QColor ink = StyleHelper::ThemeColor(QStringLiteral("--n-sub-text"));
        if (background.isValid() && ink.isValid()) {
            const QColor readable = StyleHelper::ReadableOn(ink, background, 4.5);
            QPalette palette = field->palette();
            if (palette.color(QPalette::PlaceholderText) != readable) {
                for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                    palette.setColor(group, QPalette::PlaceholderText, readable);
                field->setPalette(palette);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
