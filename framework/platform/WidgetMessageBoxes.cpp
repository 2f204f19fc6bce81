#include "WidgetMessageBoxes.h"

#include "AsidePlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

const char *const kButtonIndexProperty = "kavButtonIndex";

// A box shown without a wait: placed, once its size is final, where every
// other such box still open stays readable.
class AsideBox : public QMessageBox
{
public:
    explicit AsideBox(QWidget *host) : QMessageBox(host) { openBoxes().append(this); }
    ~AsideBox() override { openBoxes().removeAll(this); }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Sized here, before the window is mapped: moved now, it appears
        // where it stays.
        QMessageBox::showEvent(event);
        place();
    }

private:
    static QList<AsideBox *> &openBoxes()
    {
        static QList<AsideBox *> boxes;
        return boxes;
    }

    void place()
    {
        const QWidget *host = parentWidget();
        QScreen *screen = host ? host->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        // A window the window manager maximises may not have its size yet.
        const QPoint centre = host && !host->isMaximized() ? host->frameGeometry().center() : available.center();
        QList<QRect> taken;
        for (const AsideBox *other : std::as_const(openBoxes())) {
            if (other != this && other->isVisible())
                taken.append(AsidePlacement::frameOf(other));
        }
        // move() places the frame.
        move(AsidePlacement::place(AsidePlacement::frameOf(this).size(), centre, available, taken));
    }
};

// The window a box the program shows unasked belongs to: the program's main
// window, the one its user works in.
QWidget *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<QMessageBox> WidgetMessageBoxes::build(const MessageBoxRequest &request)
{
    auto box = std::make_unique<QMessageBox>(request.parent);
    configure(*box, request);
    return box;
}

void WidgetMessageBoxes::configure(QMessageBox &box, const MessageBoxRequest &request)
{
    box.setIcon(request.icon);
    box.setWindowTitle(request.title);
    box.setText(request.text);

    QList<QPushButton *> buttons;
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        const MessageBoxRequest::Button &spec = request.buttons.at(i);
        QPushButton *button = box.addButton(spec.text, spec.role);
        button->setProperty(kButtonIndexProperty, int(i));
        buttons.append(button);
    }
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(buttons.at(request.defaultButton));
    if (request.escapeButton >= 0 && request.escapeButton < buttons.size())
        box.setEscapeButton(buttons.at(request.escapeButton));

    if (!request.checkBoxText.isEmpty()) {
        auto *checkBox = new QCheckBox(request.checkBoxText);
        if (!request.checkBoxStyleSheet.isEmpty())
            checkBox->setStyleSheet(request.checkBoxStyleSheet);
        checkBox->setChecked(request.checkBoxChecked);
        if (request.checkBoxToggled)
            QObject::connect(checkBox, &QCheckBox::toggled, &box, request.checkBoxToggled);
        box.setCheckBox(checkBox);
    }

    if (request.stayOnTop)
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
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
    // Transient for the main window: the window manager keeps it above that
    // window, also when the user clicks in it, until it is closed. A box of
    // its own would go behind the window at the first click and stay open
    // there, unseen. As the main window's child it does not count as a
    // window the program waits for, and goes when the window goes.
    QWidget *host = request.parent ? request.parent : mainWindow();
    auto *box = new AsideBox(host);
    configure(*box, request);
    box->setWindowModality(Qt::NonModal);
    // It comes unasked, maybe while the user types: activated, it would take
    // the next key, and a space or a Return would close it unread.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A box still up when the program's loop ends goes with it.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, box, &QObject::deleteLater);
    box->show();
}
