#include "AppHelper.h"

namespace AppHelper {

// A process started from a terminal already writes to it; one started from
// the desktop has no terminal to attach.
void WindowsConsole()
{
}

} // namespace AppHelper
