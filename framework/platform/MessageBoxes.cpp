/*
 * Hands out the installed message boxes, or else one widget implementation, built by the first
 * call that finds none installed.
 */
#include "MessageBoxes.h"

#include "WidgetMessageBoxes.h"

namespace {

MessageBoxes *installedBoxes = nullptr;

} // namespace

MessageBoxes &MessageBoxes::current()
{
    if (installedBoxes)
        return *installedBoxes;
    static WidgetMessageBoxes widgetBoxes;
    return widgetBoxes;
}

MessageBoxes *MessageBoxes::install(MessageBoxes *boxes)
{
    MessageBoxes *previous = installedBoxes;
    installedBoxes = boxes;
    return previous;
}
