#pragma once

#include <functional>

// Whether the computer has a usable Bluetooth adapter (present and not
// switched off). Asking the platform may take a while and may block on the
// system bus, so callers run it away from the GUI thread; tests replace it.
namespace BluetoothAdapterCheck {

using Probe = std::function<bool()>;

// The platform's answer through the default local adapter.
bool platformAdapterUsable();

} // namespace BluetoothAdapterCheck
