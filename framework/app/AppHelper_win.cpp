/*
 * Swaps any console the process has for a new one and points the C standard streams at it.
 */
#include "AppHelper.h"

#include <windows.h>

#include <cstdio>

namespace AppHelper {

void WindowsConsole()
{
    // AllocConsole fails while the process still has a console.
    FreeConsole();
    AllocConsole();
    AttachConsole(GetCurrentProcessId());
    FILE *stream = nullptr;
    freopen_s(&stream, "CON", "w", stdout);
    freopen_s(&stream, "CON", "w", stderr);
    freopen_s(&stream, "CON", "r", stdin);
}

} // namespace AppHelper
