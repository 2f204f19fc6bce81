/*
 * Builds a dialog from a content column above a button row and turns button clicks into signals
 * and a result. Each click first emits its own signal, then finish() emits closed() and ends the
 * dialog through done(); a refused accept stops before finish(). The window's close control takes
 * another path, closeEvent(), which emits closed() and leaves the rejection to QDialog.
 */
#include "ConfirmDialog.h"

#include "CursorHelper.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(QWidget *parent, QString acceptText, QString cancelText, QString declineText)
    : QDialog(parent)
{
    if (acceptText.isEmpty())
        acceptText = QCoreApplication::translate("Generic", "Save");
    if (cancelText.isEmpty())
        cancelText = QCoreApplication::translate("Generic", "Cancel");

    acceptBtn = new QPushButton(acceptText);
    acceptBtn->setObjectName(QStringLiteral("positive"));
    CursorHelper::setCursor(acceptBtn, Qt::PointingHandCursor);
    cancelBtn = new QPushButton(cancelText);
    CursorHelper::setCursor(cancelBtn, Qt::PointingHandCursor);
    if (!declineText.isEmpty()) {
        declineBtn = new QPushButton(declineText);
        CursorHelper::setCursor(declineBtn, Qt::PointingHandCursor);
    }

    buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // The gaps between the buttons are the 10-pixel spacings alone.
    buttonRow->setSpacing(0);
    // With a decline button all three stand together at the right. Without one the stretch lies
    // between the two, so accept goes to the left edge and cancel to the right.
    if (declineBtn) {
        buttonRow->addStretch(100);
        buttonRow->addWidget(acceptBtn);
        buttonRow->addSpacing(10);
        buttonRow->addWidget(declineBtn);
        buttonRow->addSpacing(10);
        buttonRow->addWidget(cancelBtn);
    } else {
        buttonRow->addWidget(acceptBtn);
        buttonRow->addStretch(100);
        buttonRow->addSpacing(10);
        buttonRow->addWidget(cancelBtn);
    }

    contentColumn = new QVBoxLayout;
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(4);

    // The buttons were made without a parent. Being the dialog's own layout, this one hands them
    // to the dialog when the button row is added, and the dialog deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(contentColumn);
    layout->addLayout(buttonRow);

    acceptBtn->setEnabled(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    connect(acceptBtn, &QPushButton::clicked, this, &ConfirmDialog::onAccept);
    connect(cancelBtn, &QPushButton::clicked, this, &ConfirmDialog::onCancel);
    if (declineBtn)
        connect(declineBtn, &QPushButton::clicked, this, &ConfirmDialog::onDecline);
}

void ConfirmDialog::addWidget(QWidget *widget, int stretch, Qt::Alignment alignment)
{
    contentColumn->addWidget(widget, stretch, alignment);
}

void ConfirmDialog::setAcceptEnabled(bool enabled)
{
    acceptBtn->setEnabled(enabled);
}

int ConfirmDialog::exec()
{
    return QDialog::exec();
}

QPushButton *ConfirmDialog::acceptButton() const
{
    return acceptBtn;
}

QPushButton *ConfirmDialog::declineButton() const
{
    return declineBtn;
}

QPushButton *ConfirmDialog::cancelButton() const
{
    return cancelBtn;
}

void ConfirmDialog::onAccept()
{
    bool accept = true;
    // Listeners write to this local flag by reference, so the test below sees their answer only if
    // they ran during the emission. With several listeners the last write counts.
    emit accepted(accept);
    if (accept)
        finish(QDialog::Accepted);
}

void ConfirmDialog::onCancel()
{
    emit canceled();
    finish(QDialog::Rejected);
}

void ConfirmDialog::onDecline()
{
    emit declined();
    // exec() resets the result to 0 when it starts, so a decline returns 0 unless setResult() was
    // called meanwhile.
    finish(result());
}

void ConfirmDialog::finish(int result)
{
    // done() closes the window too, without a close event of its own.
    QPointer<ConfirmDialog> guard(this);
    // A listener may delete the dialog here. The guard is then null and done() is not called on a
    // destroyed object.
    emit closed();
    if (guard)
        done(result);
}

void ConfirmDialog::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class rejects the dialog, so listeners run while it is still
    // visible.
    emit closed();
    QDialog::closeEvent(event);
}
