#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// A modal dialog with a content column the caller fills (addWidget) above a
// row of buttons: accept, an optional decline, cancel.
//
// The accept button starts disabled: a caller with nothing to validate calls
// setAcceptEnabled(true). An accept click emits accepted(flag) with the flag
// true; a listener, connected directly, sets it false to keep the dialog
// open. Results of exec(): 1 after an accept that was not refused; 0 after
// cancel, decline, the window's close control or Escape.
//
// closed() comes with every close through close(): the three buttons and the
// window's close control (which emits no canceled()). Escape rejects in the
// standard way and emits none of the four signals.
//
// The caller creates the dialog, runs exec() and deletes it afterwards (or
// leaves that to its parent).
class ConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    // Empty accept and cancel texts mean "Save" and "Cancel" (translated);
    // an empty decline text means no decline button.
    explicit ConfirmDialog(QWidget *parent = nullptr, QString acceptText = QString(), QString cancelText = QString(),
                           QString declineText = QString());

    // Appends to the content column.
    void addWidget(QWidget *widget, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    void setAcceptEnabled(bool enabled);

    int exec() override;

    QPushButton *acceptButton() const;
    QPushButton *declineButton() const; // null without a decline text
    QPushButton *cancelButton() const;

signals:
    // Emitted with accept true; set it false to keep the dialog open. The
    // reference is only valid during the emission: connect directly. (It
    // hides QDialog::accepted(), which still comes once the dialog has
    // finished with 1; name that one as &QDialog::accepted.)
    void accepted(bool &accept);
    void canceled();
    void declined();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

    QHBoxLayout *buttonRow = nullptr;
    QVBoxLayout *contentColumn = nullptr;
    QPushButton *acceptBtn = nullptr;
    QPushButton *declineBtn = nullptr;
    QPushButton *cancelBtn = nullptr;

private:
    void onAccept();
    void onCancel();
    void onDecline();
    // Emits closed() and ends the dialog with the result. It does not go
    // through close(): the dialog's close event rejects a visible dialog,
    // which would turn an accepted dialog's 1 into 0.
    void finish(int result);
};
