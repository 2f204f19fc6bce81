#pragma once

#include "ModifiersAtPress.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

class KeyboardHook;

// Process-wide source of key presses and releases, used for annotation hot
// keys. Keys arrive as Windows key messages with Windows virtual-key codes
// (see keyboardProcedure); on Windows from a low-level hook for the whole
// desktop, elsewhere from the application's own key events.
class GlobalKeyboard : public QObject
{
    Q_OBJECT
public:
    // Windows key message identifiers as the hook receives them.
    enum KeyMessage : quintptr {
        KeyDownMessage = 0x0100,
        KeyUpMessage = 0x0101,
        SystemKeyDownMessage = 0x0104,
        SystemKeyUpMessage = 0x0105,
    };

    // Created once, also when the first calls race; never destroyed.
    static GlobalKeyboard *Instance();

    static void Install();
    static void Uninstall();
    static bool IsInstalled();

    // Feed keys in as if they came from the hook.
    static void emitKeyPressed(Qt::Key key);
    static void emitKeyReleased(Qt::Key key);

    // Windows virtual-key code to toolkit key; 0 / Qt::Key_unknown when the
    // code is not one of the keys the hot keys use.
    static int getQKeyIndex(unsigned int virtualKey);
    static Qt::Key getQKey(unsigned int virtualKey);

    // The hook procedure for one key message. Only code 0 with a key-down or
    // key-up message is reported; system keys (Alt held, F10) are not. A held
    // key is reported once, pressed and released, however long it repeats
    // (ModifiersAtPress tells repeats by `autoRepeat` and `time`, the window
    // system's stamp in ms, 0 for none). Always returns 0: the event is never
    // swallowed.
    static intptr_t keyboardProcedure(int code, quintptr message, quint32 virtualKey, bool autoRepeat = false,
                                      quint64 time = 0);

    // Replaces the platform hook (uninstalling the old one); for tests.
    static void setHook(std::unique_ptr<KeyboardHook> hook);

    // Returns whether a hook is installed afterwards.
    bool setInstalled(bool installed);
    bool isInstalled() const;

    // The modifier keys down now.
    bool isControlHeld() const { return m_controlHeld; }
    bool isAltHeld() const { return m_altHeld; }
    bool isShiftHeld() const { return m_shiftHeld; }
    // The modifiers a reported key was pressed with: while keyReleased goes
    // out, those held at its release or when it went down (ModifiersAtPress),
    // so Control let go a moment before the key still counts; otherwise
    // those held now.
    Qt::KeyboardModifiers combinationModifiers() const;

signals:
    void keyPressedRaw(uint32_t key);
    void keyPressed(Qt::Key key);
    void keyReleasedRaw(uint32_t key);
    void keyReleased(Qt::Key key);

private:
    GlobalKeyboard();
    ~GlobalKeyboard() override;
    void handleKey(quint32 virtualKey, bool pressed, bool autoRepeat, quint64 time);
    Qt::KeyboardModifiers heldModifiers() const;

    bool m_controlHeld = false;
    bool m_altHeld = false;
    bool m_shiftHeld = false;
    ModifiersAtPress m_modifiersAtPress;
    // Set while a release goes out.
    std::optional<Qt::KeyboardModifiers> m_releaseModifiers;
    std::unique_ptr<KeyboardHook> m_hook;
};
