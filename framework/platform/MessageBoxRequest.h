#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Everything a modal message box shows, handed to MessageBoxes::exec.
// Button indexes count the push buttons in the order of `buttons`.
struct MessageBoxRequest
{
    struct Button
    {
        QString text;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    };

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    // No buttons: the toolkit's own single OK button.
    QList<Button> buttons;
    // Indexes into buttons; -1 for none.
    int defaultButton = -1;
    // The button that Escape and the window's close button choose.
    int escapeButton = -1;
    bool stayOnTop = false;

    // An empty text shows no check box.
    QString checkBoxText;
    QString checkBoxStyleSheet;
    bool checkBoxChecked = false;
    // Called at once on every change of the check box while the box is open.
    std::function<void(bool checked)> checkBoxToggled;

    // The box's parent window; nullptr for a box of its own.
    QWidget *parent = nullptr;
};
