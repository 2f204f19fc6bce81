#pragma once

#include <memory>

class GlobalKeyboard;

// The operating system side of GlobalKeyboard: something that delivers key
// messages to GlobalKeyboard::keyboardProcedure while it is installed.
// Windows installs a low-level keyboard hook for the whole desktop; elsewhere
// an application-wide event filter stands in, so keys arrive only while the
// application has the focus.
class KeyboardHook
{
public:
    virtual ~KeyboardHook() = default;

    // Returns whether the hook is installed afterwards. Must not be called
    // while installed.
    virtual bool install(GlobalKeyboard *keyboard) = 0;
    virtual void uninstall() = 0;
    virtual bool isInstalled() const = 0;

    // The implementation for the platform the program is built for.
    static std::unique_ptr<KeyboardHook> createPlatformHook();
};
