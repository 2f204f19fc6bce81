/*
 * Starts without icon or text; a style sheet does the alignment.
 */
#include "ComboMenu.h"

ComboMenu::ComboMenu(QWidget *parent)
    : MenuButton(QIcon(), QString(), parent)
{
    setStyleSheet(QStringLiteral("text-align: left"));
}
