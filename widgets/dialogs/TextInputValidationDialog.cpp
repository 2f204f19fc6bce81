/*
 * Places one QLineEdit in the base dialog's editor area and shares the pointer with the base as
 * `editor`, so both classes work on the same widget.
 */
#include "TextInputValidationDialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

TextInputValidationDialog::TextInputValidationDialog(QWidget *parent, QString initialText, QString caption,
                                                     QString acceptText, QString cancelText)
    : InputValidationDialog(parent, caption, acceptText, cancelText)
{
    edit = new QLineEdit(initialText);
    editorArea->addWidget(edit);
    editor = edit;
    edit->setFocus();
    // Connected after the initial text is set, so that text alone does not trigger validation()
    // here.
    connect(edit, &QLineEdit::textChanged, this, &TextInputValidationDialog::validation);
}

QVariant TextInputValidationDialog::value() const
{
    return edit->text();
}

QLineEdit *TextInputValidationDialog::lineEdit() const
{
    return edit;
}
