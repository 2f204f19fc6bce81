#pragma once

#include <QString>
#include <QVariant>

class AbstractMetaDescription;
class QWidget;
class VXSettings;

namespace kavtest {

// Runs the event loop's pending work until nothing queued is left (writes
// queued by editors, value changes queued back to the views, chains of
// them), at most `rounds` turns.
void settle(int rounds = 10);

// The description of the named property of the settings object.
AbstractMetaDescription *describe(VXSettings &settings, const QString &property);

// Keys typed a few milliseconds apart, as a busy machine hands them over:
// one, two or three of them between turns of the event loop, each turn
// handling only what was queued before it began (writes queued by an
// editor, values coming back from the settings). "↓" and "↑" are the arrow
// keys, any other character its own key.
void typeQuickly(QWidget *target, const QString &keys);

} // namespace kavtest
