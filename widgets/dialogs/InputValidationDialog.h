#pragma once

#include "ConfirmDialog.h"

#include <QVariant>

class QLabel;
class QVBoxLayout;

// A ConfirmDialog (without decline) that asks its listeners whether the
// current value is acceptable: the content column holds the caption (when
// given), the editor area a subclass fills, and a red error line.
//
// Validation emits validate(value, error); a listener, connected directly,
// writes a message into error to refuse the value. The message shows in the
// error line and the accept button is enabled exactly while there is none.
// It runs on the subclass's edit signal or through validation(), never on
// its own: a dialog opened with a valid value keeps accept disabled until the
// first edit.
class InputValidationDialog : public ConfirmDialog
{
    Q_OBJECT
public:
    explicit InputValidationDialog(QWidget *parent = nullptr, QString caption = QString(),
                                   QString acceptText = QString(), QString cancelText = QString());

    // The value the editor holds now.
    virtual QVariant value() const = 0;

    QLabel *captionLabel() const; // null without a caption
    QLabel *errorLabel() const;

signals:
    void validate(QVariant value, QString &error);

protected slots:
    void validation();

protected:
    QVBoxLayout *editorArea = nullptr;
    QLabel *caption = nullptr;
    QLabel *errorLine = nullptr;
    QWidget *editor = nullptr;
};
