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
    // After the style sheet has polished the field (Polish comes after it,
    // StyleChange after a new sheet): the palette set here is the one the
    // sheet keeps from then on.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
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
