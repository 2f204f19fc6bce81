/*
 * Builds three flat buttons in a row and turns their clicks into calls on the target window. A
 * click on the maximise button does not change its icon directly: the window's state change comes
 * back as windowStateChanged, which leads to updateMaximizeIcon(). The icon therefore also follows
 * state changes that did not start at these buttons.
 */
#include "WindowStateControlWidget.h"

#include "StyleHelper.h"
#include "VXMainWindow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const QString minimizeIcon = QStringLiteral(":/icons/minimize.svg");
const QString maximizeIcon = QStringLiteral(":/icons/maximize.svg");
const QString maximizedIcon = QStringLiteral(":/icons/maximized.svg");
const QString closeIcon = QStringLiteral(":/icons/close.svg");

// The button is created without a parent and gets one when the constructor adds it to the layout.
// The text is shown only if iconPath is empty.
QPushButton *stateButton(const QString &text, const QString &iconPath, const QString &styleSheet)
{
    auto *button = new QPushButton;
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(30, 30);
    button->setIconSize(QSize(24, 24));
    if (iconPath.isEmpty())
        button->setText(text);
    else
        StyleHelper::SetButtonIcon(button, iconPath, QStringLiteral("#FFF"));
    button->setFlat(true);
    button->setStyleSheet(styleSheet);
    return button;
}

} // namespace

WindowStateControlWidget::WindowStateControlWidget(VXMainWindow *target, QWidget *parent)
    : QWidget(parent), window(target)
{
    // Three buttons at least 30 wide, with no spacing or margins, need 3 * 30 = 90.
    setMinimumWidth(90);
    setMinimumHeight(20);

    const QString plain = QStringLiteral("QPushButton { padding: 0; } QPushButton::hover { background: #CCC; }");
    minimize = stateButton(QStringLiteral("-"), minimizeIcon, plain);
    maximize = stateButton(QStringLiteral("|"), maximizeIcon, plain);
    close = stateButton(QStringLiteral("x"), closeIcon,
                        QStringLiteral("QPushButton { padding: 0; } QPushButton::hover { background: #C30; }"));

    connect(close, &QPushButton::clicked, this, [this] {
        if (window)
            window->close();
    });
    connect(minimize, &QPushButton::clicked, this, [this] {
        if (window)
            window->setWindowState(Qt::WindowMinimized);
    });
    connect(maximize, &QPushButton::clicked, this, [this] {
        // Only a state of exactly Maximized is restored to normal; a window that is both maximised
        // and full screen is set to Maximized instead.
        if (window)
            window->setWindowState(window->windowState() == Qt::WindowMaximized ? Qt::WindowNoState
                                                                                 : Qt::WindowMaximized);
    });
    if (window)
        connections << connect(window, &VXMainWindow::windowStateChanged, this, [this] { updateMaximizeIcon(); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(minimize);
    layout->addWidget(maximize);
    layout->addWidget(close);
    setContentsMargins(0, 0, 0, 0);
}

// The window already holds its new state when the signal arrives, so that state is read here and
// the old one carried by the signal is ignored.
void WindowStateControlWidget::updateMaximizeIcon()
{
    if (!window)
        return;
    StyleHelper::SetButtonIcon(maximize, window->windowState() == Qt::WindowMaximized ? maximizedIcon : maximizeIcon,
                               QStringLiteral("#FFF"));
}
