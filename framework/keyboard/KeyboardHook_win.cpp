#include "KeyboardHook.h"

#include "GlobalKeyboard.h"

#include <windows.h>

namespace {

// Low-level keyboard hook for all threads of the desktop. Windows calls it on
// the installing (GUI) thread while its message loop runs.
class WindowsKeyboardHook final : public KeyboardHook
{
public:
    ~WindowsKeyboardHook() override
    {
        if (s_handle)
            uninstall();
    }

    bool install(GlobalKeyboard *) override
    {
        s_handle = SetWindowsHookExW(WH_KEYBOARD_LL, &WindowsKeyboardHook::procedure,
                                     GetModuleHandleW(nullptr), 0);
        return s_handle != nullptr;
    }

    void uninstall() override
    {
        UnhookWindowsHookEx(s_handle);
        s_handle = nullptr;
    }

    bool isInstalled() const override { return s_handle != nullptr; }

private:
    static LRESULT CALLBACK procedure(int code, WPARAM message, LPARAM data)
    {
        if (code == HC_ACTION) {
            const auto *event = reinterpret_cast<const KBDLLHOOKSTRUCT *>(data);
            GlobalKeyboard::keyboardProcedure(code, quintptr(message), quint32(event->vkCode));
        }
        // Every event goes on unchanged to the other hooks of the desktop:
        // a hook that ends the chain silences them.
        return CallNextHookEx(nullptr, code, message, data);
    }

    static HHOOK s_handle;
};

HHOOK WindowsKeyboardHook::s_handle = nullptr;

} // namespace

std::unique_ptr<KeyboardHook> KeyboardHook::createPlatformHook()
{
    return std::make_unique<WindowsKeyboardHook>();
}
