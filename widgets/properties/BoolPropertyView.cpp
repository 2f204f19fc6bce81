/*
 * Shows a boolean property as a check box: a click writes the box's state to the property, and
 * metaValueChanged() brings the property's value back into the box and the default button.
 */
#include "BoolPropertyView.h"

#include "AbstractMetaDescription.h"

#include <QCheckBox>
#include <QHBoxLayout>

BoolPropertyView::BoolPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    editor = new QCheckBox;
    QCheckBox *box = editor;
    // The box is also the connection's context, so the lambda with its captured pointer ends with
    // the box.
    connections << connect(editor, &QCheckBox::clicked, editor,
                           [description, box] { description->setValue(box->isChecked()); });
    layout->insertWidget(0, editor);
    metaValueChanged(description->getValue());
}

QWidget *BoolPropertyView::getEditor()
{
    return editor;
}

void BoolPropertyView::nullifyEditor()
{
    dropEditor(editor, true);
    editor = nullptr;
}

void BoolPropertyView::metaValueChanged(QVariant value)
{
    // setChecked() does not emit clicked(), so nothing is written back.
    if (editor)
        editor->setChecked(value.toBool());
    setDefaultButtonChecked(description->defaultText == value.toString());
}
