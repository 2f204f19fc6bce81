#pragma once

#include "ConnectionHelper.h"

#include "NScrollViewer.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSize>

class QGridLayout;
class QLayout;
class QMenu;
class QTimer;
class QVBoxLayout;
class QWidgetAction;

// A push button whose drop-down holds arbitrary widgets (labels, check boxes,
// whole panels) instead of plain actions. Beside the drop-down it can show a
// persistent menu: its content widget either inside a layout the caller names
// (embedded) or in a full-screen dialog that is laid out again whenever the
// available size changes, until it is closed. fromMenu turns a QMenu into
// such a persistent menu of flat buttons.
//
// Widgets added to the drop-down belong to the button until clear() hands
// them back (hidden and without parent). GUI thread only.
class MenuButton : public QPushButton
{
    Q_OBJECT
public:
    explicit MenuButton(QIcon icon = QIcon(), QString text = QString(), QWidget *parent = nullptr);
    ~MenuButton() override;

    // The close buttons' icon: "close-circle.svg" (else "close.svg") of the
    // resources, white in a dark theme and ink in a light one at the time of
    // the call; null when neither resource exists.
    static QIcon CloseIcon();

    // Appends the widget to the drop-down. stretch and alignment have no effect.
    void addWidgetToMenu(QWidget *widget, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    void addSeparator();
    // Hides and un-parents every widget added to the drop-down (those still
    // alive), forgets them and empties the drop-down.
    void clear();
    void closeMenu();
    // A new button holding the menu's actions as flat buttons (sub-menus
    // indented under their item) in its persistent menu, which it shows. A
    // click on an item closes that button's persistent menu, deletes the button
    // (later) and triggers the action.
    static MenuButton *fromMenu(QMenu *menu, QString styleSheet = QString());
    void hideMenuIndicator();
    QVBoxLayout *menuLayout() const { return m_menuLayout; }
    void setMenuContentsMargins(int left, int top, int right, int bottom);
    // The persistent menu is then shown inside the layout; makes the button checkable.
    void setParentLayout(QLayout *layout);

    // Widgets added through addWidgetToMenu and not yet handed back.
    QList<QWidget *> menuWidgets() const;
    QWidget *contentWidget() const { return m_content; }
    QDialog *persistentDialog() const { return m_dialog; }

signals:
    void menuShown();
    void menuHidden();

protected:
    QSize availableSize() const;
    void showPersistentMenu();
    void showAndManageSize();

private:
    void appendMenuAction(QWidget *widget);
    void hideDialog();
    void checkAvailableSize();
    QPushButton *itemButton(QAction *action, const QString &styleSheet);

    QVBoxLayout *m_menuLayout = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QDialog> m_dialog;
    QVBoxLayout *m_scrollLayout = nullptr;
    QGridLayout *m_dialogGrid = nullptr;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<NScrollViewer> m_embedded;
    ConnectionHelper m_connections;
    QTimer *m_resizeTimer = nullptr;
    QSize m_lastSize;
    QPointer<QLayout> m_parentLayout;
    QMenu *m_menu = nullptr;
    // What addWidgetToMenu added: each caller's widget sits in a holder that
    // its action owns, so the widget can be handed back without the action
    // deleting it.
    QList<QPointer<QWidget>> m_added;

    static QPointer<MenuButton> s_lastFromMenu;
};
