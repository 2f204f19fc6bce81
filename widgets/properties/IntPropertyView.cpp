/*
 * Ties a spin box to one integer property: a change in the box is written to the description at
 * once, and a value arriving through metaValueChanged is loaded with signals blocked so that it is
 * not written back.
 */
#include "IntPropertyView.h"

#include "AbstractMetaDescription.h"
#include "PropertyViewRange.h"

#include <QHBoxLayout>
#include <QSpinBox>

IntPropertyView::IntPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    editor = new QSpinBox;
    PropertyViewRange(description).applyTo(editor);
    showUnits(editor);
    // Connected after the range is applied: a range without 0 moves the fresh box's value, which
    // would otherwise be written to the property.
    connections << connect(editor, &QSpinBox::valueChanged, editor,
                           [description](int value) { description->setValue(value); });
    layout->insertWidget(0, editor);
    metaValueChanged(description->getValue());
}

QWidget *IntPropertyView::getEditor()
{
    return editor;
}

void IntPropertyView::nullifyEditor()
{
    dropEditor(editor);
    editor = nullptr;
}

void IntPropertyView::up()
{
    if (editor && description->hasStep)
        editor->stepBy(1);
}

void IntPropertyView::down()
{
    if (editor && description->hasStep)
        editor->stepBy(-1);
}

void IntPropertyView::metaValueChanged(QVariant value)
{
    // Set only when it differs: setting a spin box rewrites the text being
    // typed.
    if (editor && editor->value() != value.toInt()) {
        const QSignalBlocker blocker(editor);
        editor->setValue(value.toInt());
    }
    // A default text that is no decimal integer converts to 0, so without ok it would pass for a
    // default of 0.
    bool ok = false;
    const int defaultValue = description->defaultText.toInt(&ok, 10);
    setDefaultButtonChecked(ok && defaultValue == value.toInt());
}
