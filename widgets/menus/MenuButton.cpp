/*
 * Shows a menu in one of two ways. Widgets added with addWidgetToMenu() go into an ordinary
 * drop-down, while showPersistentMenu() shows a separate content widget, either inside a layout
 * given by setParentLayout() or in a full-screen dialog. fromMenu() fills that content with one
 * button per entry of an existing QMenu and shows it at once. While the dialog is up, a timer
 * watches the available size and lays the content out again when it changes.
 */
#include "MenuButton.h"

#include "AppHelper.h"
#include "NRectangle.h"
#include "NScrollViewer.h"
#include "StyleHelper.h"
#include "UIHelper.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QGridLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

// The button made by the latest fromMenu() call; null again once that button is deleted.
QPointer<MenuButton> MenuButton::s_lastFromMenu;

namespace {

// Holds one caller widget inside a drop-down entry, so that the entry's
// action owns only the holder and the widget can be taken back out.
QWidget *holderFor(QWidget *widget)
{
    auto *holder = new QWidget();
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widget);
    return holder;
}

QWidget *separatorLine()
{
    auto *line = new NRectangle(QColor(0x77, 0x77, 0x77));
    line->setFixedHeight(2);
    line->setMinimumWidth(40);
    return line;
}

QPushButton *closeButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("X"), parent);
    button->setToolTip(QCoreApplication::translate("Generic", "Close"));
    button->setStyleSheet(QStringLiteral("font-size: 24px"));
    const QIcon icon = MenuButton::CloseIcon();
    // The letter X stays as the label when no icon could be found.
    if (!icon.isNull()) {
        button->setText(QString());
        button->setIcon(icon);
        button->setIconSize(QSize(24, 24));
        button->setFlat(true);
    }
    return button;
}

} // namespace

MenuButton::MenuButton(QIcon icon, QString text, QWidget *parent)
    : QPushButton(parent)
{
    setIcon(icon);
    setText(text);
    setCursor(Qt::PointingHandCursor);

    // Created without a parent because it moves between the dialog, its scroll area and the
    // embedded viewer; the destructor deletes it.
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("menulike"));
    m_content->setContentsMargins(0, 0, 0, 0);
    m_menuLayout = new QVBoxLayout(m_content);
    m_menuLayout->setSpacing(2);
    m_menuLayout->setContentsMargins(0, 0, 0, 0);

    // setMenu() does not take ownership, so the destructor deletes the drop-down as well.
    m_menu = new QMenu();
    setMenu(m_menu);
}

MenuButton::~MenuButton()
{
    // The button can be destroyed while the dialog's exec() is still running further up the stack.
    // Closing ends that loop, and the deferred delete keeps the dialog alive until exec() has
    // returned.
    if (m_dialog) {
        m_dialog->close();
        m_dialog->deleteLater();
    }
    if (m_resizeTimer)
        m_resizeTimer->stop();
    m_connections.clear();
    // The drop-down and the content are the button's, wherever they are shown.
    delete m_menu;
    delete m_embedded;
    delete m_content;
}

QIcon MenuButton::CloseIcon()
{
    // A path that was found is kept for later calls; while it is empty, each call searches again.
    static QString path;
    if (path.isEmpty())
        path = AppHelper::findInResources(QStringLiteral("close-circle.svg"));
    QString use = path;
    if (use.isEmpty()) {
        static QString fallback;
        if (fallback.isEmpty())
            fallback = AppHelper::findInResources(QStringLiteral("close.svg"));
        use = fallback;
    }
    if (use.isEmpty())
        return QIcon();
    return StyleHelper::ColoredIcon(use, QStringLiteral("#FFF"), QStringLiteral("#303030"));
}

void MenuButton::appendMenuAction(QWidget *widget)
{
    // The button is the parent on purpose: clear() recognises its own entries by it.
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(widget);
    m_menu->addAction(action);
}

void MenuButton::addWidgetToMenu(QWidget *widget, int, Qt::Alignment)
{
    if (!widget)
        return;
    // Remembers the caller's widget and not its holder, so that menuWidgets() can list it and
    // clear() can hand it back. The row and the alignment have no effect.
    m_added.append(widget);
    appendMenuAction(holderFor(widget));
}

void MenuButton::addSeparator()
{
    appendMenuAction(separatorLine());
}

QList<QWidget *> MenuButton::menuWidgets() const
{
    QList<QWidget *> widgets;
    // Widgets that were deleted elsewhere have become null and are skipped.
    for (const QPointer<QWidget> &widget : m_added)
        if (widget)
            widgets << widget.data();
    return widgets;
}

void MenuButton::clear()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_added)) {
        if (!widget)
            continue;
        widget->hide();
        // Takes the widget out of its holder, which would otherwise delete it along with the
        // entry. It has no parent afterwards, so the caller has to place or delete it.
        widget->setParent(nullptr);
    }
    m_added.clear();
    // Copied before the menu is emptied, because QMenu::clear() deletes only actions that the menu
    // itself owns; the button's own are deleted below.
    const QList<QAction *> actions = m_menu->actions();
    m_menu->clear();
    // The entries' actions are the button's children; with their callers'
    // widgets taken out they only hold the holders and separators.
    for (QAction *action : actions)
        if (action->parent() == this)
            action->deleteLater();
}

void MenuButton::hideDialog()
{
    // Hiding the dialog also ends its exec(). menuHidden() is sent even when no dialog was ever
    // made.
    if (m_dialog)
        m_dialog->hide();
    if (m_resizeTimer)
        m_resizeTimer->stop();
    emit menuHidden();
}

void MenuButton::closeMenu()
{
    hideDialog();
}

void MenuButton::hideMenuIndicator()
{
    // Replaces the button's whole style sheet, so a sheet set earlier is lost and one set later
    // brings the indicator back.
    setStyleSheet(QStringLiteral("QPushButton::menu-indicator { width: 0; image: none}"));
}

void MenuButton::setMenuContentsMargins(int left, int top, int right, int bottom)
{
    m_menuLayout->setContentsMargins(left, top, right, bottom);
    m_menu->setContentsMargins(left, top, right, bottom);
}

void MenuButton::setParentLayout(QLayout *layout)
{
    // With a layout set, showPersistentMenu() embeds the content there and opens no dialog.
    m_parentLayout = layout;
    setCheckable(true);
}

QSize MenuButton::availableSize() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QSize size = screen ? screen->size() : QSize();
    if (QWidget *active = QApplication::activeWindow()) {
        const QSize window = active->size();
        // Takes the smaller value for each dimension: a window of 800 x 900 on a screen of 1024 x
        // 768 gives 800 x 768. Without an active window the screen size is used.
        const QSize limited = size.isValid() ? window.boundedTo(size) : window;
        if (limited != window)
            qDebug() << "Use backup size" << limited << "instead of" << window;
        size = limited;
    }
    return size;
}

void MenuButton::showPersistentMenu()
{
    const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white);
    const QColor border = StyleHelper::ThemeColor(QStringLiteral("--n-btn-border"), Qt::white);
    if (m_parentLayout) {
        if (!m_embedded) {
            m_embedded = new NScrollViewer(Qt::Vertical);
            m_embedded->add(m_content);
        }
        m_embedded->setBackgroundAndBorder(background, 1, border, true);
        m_parentLayout->addWidget(m_embedded);
        m_embedded->show();
        return;
    }
    // The dialog is built on first use and only shown again later, so its parent window and its
    // background colours are those of the first call.
    if (!m_dialog) {
        m_dialog = new QDialog(QApplication::activeWindow(), Qt::Window | Qt::CustomizeWindowHint);
        m_lastSize = availableSize();
        m_resizeTimer = new QTimer(this);
        m_connections << connect(m_resizeTimer, &QTimer::timeout, this, &MenuButton::checkAvailableSize);
        UIHelper::ChangeBackground(m_dialog, background);

        m_scrollArea = new QScrollArea(m_dialog);
        m_scrollArea->setWidgetResizable(true);
        auto *inner = new QWidget();
        UIHelper::ChangeBackground(inner, background);
        m_scrollLayout = new QVBoxLayout(inner);
        m_scrollArea->setWidget(inner);
        UIHelper::ChangeBackground(m_scrollArea, background);

        // The close button is in no layout, so it stays in the dialog's top left corner, over the
        // scroll area.
        QPushButton *close = closeButton(m_dialog);
        close->setFixedSize(32, 32);
        connect(close, &QPushButton::clicked, this, &MenuButton::hideDialog);

        m_dialogGrid = new QGridLayout(m_dialog);
        m_dialogGrid->addWidget(m_scrollArea, 0, 0);
        m_dialogGrid->setRowStretch(0, 100);
        close->raise();
    }
    showAndManageSize();
}

void MenuButton::showAndManageSize()
{
    QWidget *active = QApplication::activeWindow();
    // Without a visible active window nothing is shown and no signal is sent.
    if (!m_content || !m_dialog || !m_scrollArea || !m_scrollLayout || !active || !active->isVisible())
        return;
    m_dialog->resize(availableSize());
    const QSize hint = m_content->sizeHint();
    // The content may still sit in the other place from the last time, as the choice below depends
    // on the current size.
    m_content->hide();
    m_content->setParent(nullptr);
    // In a dialog of 800 x 600, content of 700 x 560 is centred directly, while 700 x 561 goes
    // into the scroll area.
    const bool fits = hint.width() <= m_dialog->width() && hint.height() <= m_dialog->height() - 40;
    if (fits) {
        m_dialogGrid->addWidget(m_content, 0, 0, Qt::AlignCenter);
        m_scrollArea->hide();
    } else {
        m_scrollLayout->addWidget(m_content, 100, Qt::AlignCenter);
        m_scrollArea->show();
    }
    m_content->show();
    // Must be read before showFullScreen() makes the dialog visible. On a new layout from the
    // timer exec() is already running, and a second one would nest another event loop.
    const bool wasVisible = m_dialog->isVisible();
    m_dialog->showFullScreen();
    emit menuShown();
    m_dialog->raise();
    // Started before exec(), which blocks until the dialog is hidden; the timer ticks inside that
    // loop.
    m_resizeTimer->start(1000);
    if (!wasVisible)
        m_dialog->exec();
}

void MenuButton::checkAvailableSize()
{
    if (!m_dialog || !m_dialog->isVisible() || !QApplication::activeWindow())
        return;
    const QSize size = availableSize();
    // Without this check the timer would lay out the content and send menuShown() again every
    // second.
    if (size == m_lastSize)
        return;
    m_lastSize = size;
    showAndManageSize();
}

QPushButton *MenuButton::itemButton(QAction *action, const QString &styleSheet)
{
    auto *button = new QPushButton(action->icon(), action->text());
    button->setFlat(true);
    button->setStyleSheet(styleSheet);
    button->setCursor(Qt::PointingHandCursor);
    // The item acts on the button of its own call, which may be gone by then.
    QPointer<MenuButton> owner(this);
    QPointer<QAction> target(action);
    // Picking an entry uses the menu up: the dialog is hidden first, so that it does not cover
    // what the action opens, and the button goes with a deferred delete, because the clicked item
    // belongs to its content and is still handling the click.
    connect(button, &QPushButton::clicked, button, [owner, target] {
        if (owner) {
            owner->hideDialog();
            owner->deleteLater();
        }
        if (target)
            target->activate(QAction::Trigger);
    });
    return button;
}

// Blocks while the dialog is open, as showPersistentMenu() runs its event loop. A null menu gives
// empty content.
MenuButton *MenuButton::fromMenu(QMenu *menu, QString styleSheet)
{
    auto *button = new MenuButton();
    button->setStyleSheet(styleSheet);
    s_lastFromMenu = button;
    if (menu) {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) {
                button->m_menuLayout->addWidget(separatorLine());
                continue;
            }
            button->m_menuLayout->addWidget(button->itemButton(action, styleSheet));
            QMenu *sub = action->menu();
            // Entries of a submenu are listed right below its own button, indented by 24 pixels.
            // This goes one level deep; an empty submenu leaves just its button.
            if (sub && !sub->actions().isEmpty()) {
                auto *indented = new QWidget();
                auto *layout = new QVBoxLayout(indented);
                layout->setContentsMargins(24, 0, 0, 0);
                for (QAction *subAction : sub->actions())
                    layout->addWidget(button->itemButton(subAction, styleSheet));
                button->m_menuLayout->addWidget(indented);
            }
        }
    }
    // The button can be deleted while the menu is open; the caller then gets null and not a
    // dangling pointer.
    QPointer<MenuButton> guard(button);
    button->showPersistentMenu();
    return guard.data();
}
