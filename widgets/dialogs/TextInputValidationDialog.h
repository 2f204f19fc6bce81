#pragma once

#include "InputValidationDialog.h"

class QLineEdit;

// InputValidationDialog with a line edit (focused at once); every change of
// its text runs the validation. value() is the text.
class TextInputValidationDialog : public InputValidationDialog
{
    Q_OBJECT
public:
    explicit TextInputValidationDialog(QWidget *parent = nullptr, QString initialText = QString(),
                                       QString caption = QString(), QString acceptText = QString(),
                                       QString cancelText = QString());

    QVariant value() const override;
    QLineEdit *lineEdit() const;

private:
    QLineEdit *edit = nullptr;
};
