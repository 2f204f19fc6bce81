#pragma once

#include "MessageBoxes.h"

#include <memory>

class QMessageBox;

// Message boxes as toolkit widgets (QMessageBox), run modally with exec() or
// shown without a wait or a block with show(). A box shown without a wait
// belongs to the program's main window (the request's parent, else the
// visible main window): the window manager keeps it above that window until
// it is closed. Two such boxes open at once stand apart, each readable
// (AsidePlacement).
class WidgetMessageBoxes : public MessageBoxes
{
public:
    int exec(const MessageBoxRequest &request) override;
    void show(const MessageBoxRequest &request) override;

    // The box exec() would show, built but not shown. Its push buttons carry
    // their request index (see chosenButton).
    static std::unique_ptr<QMessageBox> build(const MessageBoxRequest &request);
    // Gives the box the request's icon, texts, buttons and check box.
    static void configure(QMessageBox &box, const MessageBoxRequest &request);

    // The request index of the button that closed a built box; -1 when none
    // of the request's buttons did.
    static int chosenButton(const QMessageBox &box);
};
