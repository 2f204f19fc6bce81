#pragma once

#include "MessageBoxRequest.h"

// Shows message boxes, modal ones or, with show(), boxes that wait for
// nothing. The application uses the widget implementation;
// a test installs one of its own that answers at once, so that no test waits
// for a person.
//
// GUI thread only.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // Shows the box and returns once it is closed: the index of the button
    // that closed it, or -1 when none of the request's buttons did (the
    // toolkit's own OK button of a box without buttons, or a box closed
    // without an escape button).
    virtual int exec(const MessageBoxRequest &request) = 0;
    // Shows the box and returns at once. It blocks no other window: a modal
    // box keeps the window system's close of every other window from them,
    // and a box of the start would hold the program up until it is
    // answered. Nor is it made the active window: the keys the user types
    // stay where they go. It goes when it is closed or when the
    // application's loop ends; no answer comes back.
    virtual void show(const MessageBoxRequest &request) = 0;

    // The installed implementation, else the widget one.
    static MessageBoxes &current();

    // Makes `boxes` the current implementation (nullptr: the widget one
    // again) and returns the one installed before. Not owned: the caller
    // keeps it alive while it is installed.
    static MessageBoxes *install(MessageBoxes *boxes);
};
