/*
 * Edits a floating-point property in a spin box. The constructor applies range, units and
 * suggestions before it connects the box, so setting it up writes nothing; after that a change of
 * the box goes to the property, and metaValueChanged() brings the property's value back with
 * signals blocked.
 */
#include "DoublePropertyView.h"

#include "AbstractMetaDescription.h"
#include "DoubleSpinBoxWithSuggestions.h"
#include "PropertyViewRange.h"
#include "TextHelper.h"

#include <QHBoxLayout>

#include <cmath>

DoublePropertyView::DoublePropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    editor = new DoubleSpinBoxWithSuggestions;
    PropertyViewRange(description).applyTo(editor);
    showUnits(editor);

    if (description->extras.contains(QStringLiteral("Suggestions"))) {
        QList<double> suggestions;
        const QList<QString> parts = TextHelper::splitAndTrim(
            description->extras.value(QStringLiteral("Suggestions")), QStringLiteral(","));
        // Parts that are not finite numbers are dropped: "0.5, x, 2" leaves 0.5 and 2.
        for (const QString &part : parts) {
            bool ok = false;
            const double number = part.toDouble(&ok);
            // "nan" and "inf" read as numbers but cannot be stepped to.
            if (ok && std::isfinite(number))
                suggestions.append(number);
        }
        editor->setSuggestions(suggestions);
    }

    connections << connect(editor, &QDoubleSpinBox::valueChanged, editor,
                           [description](double value) { description->setValue(value); });
    layout->insertWidget(0, editor);
    metaValueChanged(description->getValue());
}

QWidget *DoublePropertyView::getEditor()
{
    return editor;
}

void DoublePropertyView::nullifyEditor()
{
    dropEditor(editor);
    editor = nullptr;
}

void DoublePropertyView::up()
{
    if (editor)
        editor->stepBy(1);
}

void DoublePropertyView::down()
{
    if (editor)
        editor->stepBy(-1);
}

void DoublePropertyView::metaValueChanged(QVariant value)
{
    // Set only when it differs: setting a spin box rewrites the text being
    // typed in its own format ("1" becomes "1.00" under the cursor).
    if (editor && editor->value() != value.toDouble()) {
        // With signals blocked, a value the box rounds or clamps is not written back: at two
        // decimals 1.234 shows as 1.23 and the property keeps 1.234.
        const QSignalBlocker blocker(editor);
        editor->setValue(value.toDouble());
    }
    // With a default of 0.1, a value of 0.100005 still counts as the default and 0.1001 does not.
    setDefaultButtonChecked(std::abs(value.toDouble() - description->defaultText.toDouble()) <= 0.00001);
}
