/*
 * Adds a caption, an editor area and an error line to the content column, and ties the accept
 * button to the outcome of validation().
 */
#include "InputValidationDialog.h"

#include <QLabel>
#include <QVBoxLayout>

InputValidationDialog::InputValidationDialog(QWidget *parent, QString captionText, QString acceptText,
                                             QString cancelText)
    : ConfirmDialog(parent, acceptText, cancelText, QString())
{
    if (!captionText.isEmpty()) {
        caption = new QLabel(captionText);
        addWidget(caption);
    }
    editorArea = new QVBoxLayout;
    editorArea->setContentsMargins(0, 0, 0, 0);
    // Placed before the error line is added, so whatever a subclass puts in later still appears
    // above the message.
    contentColumn->addLayout(editorArea);
    errorLine = new QLabel;
    errorLine->setStyleSheet(QStringLiteral("color: #C30"));
    addWidget(errorLine);
}

QLabel *InputValidationDialog::captionLabel() const
{
    return caption;
}

QLabel *InputValidationDialog::errorLabel() const
{
    return errorLine;
}

void InputValidationDialog::validation()
{
    const QVariant current = value();
    QString error;
    // The error starts empty, so a value no listener objects to is accepted.
    emit validate(current, error);
    errorLine->setText(error);
    setAcceptEnabled(error.isEmpty());
}
