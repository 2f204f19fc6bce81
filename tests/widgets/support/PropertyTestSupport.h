#pragma once

#include <QString>
#include <QVariant>

class AbstractMetaDescription;
class VXSettings;

namespace kavtest {

// Runs the event loop's pending work until nothing queued is left (writes
// queued by editors, value changes queued back to the views, chains of
// them), at most `rounds` turns.
void settle(int rounds = 10);

// The description of the named property of the settings object.
AbstractMetaDescription *describe(VXSettings &settings, const QString &property);

} // namespace kavtest
