#include "WidgetMessageBoxes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

const char *const kButtonIndexProperty = "kavButtonIndex";

} // namespace

std::unique_ptr<QMessageBox> WidgetMessageBoxes::build(const MessageBoxRequest &request)
{
    auto box = std::make_unique<QMessageBox>(request.parent);
    box->setIcon(request.icon);
    box->setWindowTitle(request.title);
    box->setText(request.text);

    QList<QPushButton *> buttons;
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        const MessageBoxRequest::Button &spec = request.buttons.at(i);
        QPushButton *button = box->addButton(spec.text, spec.role);
        button->setProperty(kButtonIndexProperty, int(i));
        buttons.append(button);
    }
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box->setDefaultButton(buttons.at(request.defaultButton));
    if (request.escapeButton >= 0 && request.escapeButton < buttons.size())
        box->setEscapeButton(buttons.at(request.escapeButton));

    if (!request.checkBoxText.isEmpty()) {
        auto *checkBox = new QCheckBox(request.checkBoxText);
        if (!request.checkBoxStyleSheet.isEmpty())
            checkBox->setStyleSheet(request.checkBoxStyleSheet);
        checkBox->setChecked(request.checkBoxChecked);
        if (request.checkBoxToggled)
            QObject::connect(checkBox, &QCheckBox::toggled, box.get(), request.checkBoxToggled);
        box->setCheckBox(checkBox);
    }

    if (request.stayOnTop)
        box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
    return box;
}

int WidgetMessageBoxes::chosenButton(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    if (!clicked)
        return -1;
    bool ok = false;
    const int index = clicked->property(kButtonIndexProperty).toInt(&ok);
    return ok ? index : -1;
}

int WidgetMessageBoxes::exec(const MessageBoxRequest &request)
{
    std::unique_ptr<QMessageBox> box = build(request);
    // A parent window that goes away while the box is open takes the box with it.
    QPointer<QMessageBox> alive = box.get();
    box->exec();
    if (!alive) {
        (void)box.release();
        return -1;
    }
    return chosenButton(*box);
}

void WidgetMessageBoxes::show(const MessageBoxRequest &request)
{
    QMessageBox *box = build(request).release();
    box->setWindowModality(Qt::NonModal);
    // It comes unasked, maybe while the user types: activated, it would take
    // the next key, and a space or a Return would close it unread.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A box still up when the program's loop ends goes with it.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, box, &QObject::deleteLater);
    box->show();
}
