#pragma once

#include "MenuButton.h"

// A menu button with its text aligned left.
class ComboMenu : public MenuButton
{
    Q_OBJECT
public:
    explicit ComboMenu(QWidget *parent = nullptr);

signals:
    void currentIndexChanged(int index);
};
