#include "GlobalKeyboard.h"

#include "KeyboardHook.h"

#include <QScopedValueRollback>

namespace {

// Windows virtual-key codes that the table distinguishes.
enum VirtualKey : unsigned int {
    VkReturn = 13,
    VkShift = 16,
    VkControl = 17,
    VkMenu = 18,
    VkEscape = 27,
    VkSpace = 32,
    VkPrior = 33,
    VkNext = 34,
    VkLeft = 37,
    VkUp = 38,
    VkRight = 39,
    VkDown = 40,
    Vk0 = 48,
    Vk9 = 57,
    VkA = 65,
    VkZ = 90,
    VkF1 = 112,
    VkF12 = 123,
    VkLShift = 160,
    VkRShift = 161,
    VkLControl = 162,
    VkRControl = 163,
    VkLMenu = 164,
    VkRMenu = 165,
    VkOemPlus = 187,
    VkOemMinus = 189,
};

} // namespace

GlobalKeyboard::GlobalKeyboard()
    : m_hook(KeyboardHook::createPlatformHook())
{
}

GlobalKeyboard::~GlobalKeyboard()
{
    if (m_hook && m_hook->isInstalled())
        m_hook->uninstall();
}

GlobalKeyboard *GlobalKeyboard::Instance()
{
    // A function-local static is initialised once even under concurrent
    // first calls. Never deleted: the hook may fire until the process ends.
    static GlobalKeyboard *const instance = new GlobalKeyboard;
    return instance;
}

void GlobalKeyboard::Install()
{
    Instance()->setInstalled(true);
}

void GlobalKeyboard::Uninstall()
{
    Instance()->setInstalled(false);
}

bool GlobalKeyboard::IsInstalled()
{
    return Instance()->isInstalled();
}

bool GlobalKeyboard::setInstalled(bool installed)
{
    if (!m_hook)
        return false;
    if (!installed) {
        if (m_hook->isInstalled())
            m_hook->uninstall();
        return false;
    }
    if (m_hook->isInstalled())
        return true;
    return m_hook->install(this);
}

bool GlobalKeyboard::isInstalled() const
{
    return m_hook && m_hook->isInstalled();
}

void GlobalKeyboard::setHook(std::unique_ptr<KeyboardHook> hook)
{
    GlobalKeyboard *keyboard = Instance();
    if (keyboard->m_hook && keyboard->m_hook->isInstalled())
        keyboard->m_hook->uninstall();
    keyboard->m_hook = std::move(hook);
}

void GlobalKeyboard::emitKeyPressed(Qt::Key key)
{
    emit Instance()->keyPressed(key);
}

void GlobalKeyboard::emitKeyReleased(Qt::Key key)
{
    emit Instance()->keyReleased(key);
}

int GlobalKeyboard::getQKeyIndex(unsigned int virtualKey)
{
    switch (virtualKey) {
    case VkReturn: return Qt::Key_Enter;
    case VkControl:
    case VkLControl:
    case VkRControl: return Qt::Key_Control;
    case VkEscape: return Qt::Key_Escape;
    case VkSpace: return Qt::Key_Space;
    case VkPrior: return Qt::Key_PageUp;
    case VkNext: return Qt::Key_PageDown;
    case VkLeft: return Qt::Key_Left;
    case VkUp: return Qt::Key_Up;
    case VkRight: return Qt::Key_Right;
    case VkDown: return Qt::Key_Down;
    case VkLShift:
    case VkRShift: return Qt::Key_Shift;
    case VkLMenu:
    case VkRMenu: return Qt::Key_Alt;
    case VkOemPlus: return Qt::Key_Plus;
    case VkOemMinus: return Qt::Key_Minus;
    default: break;
    }
    // Digits and letters share their codes with the toolkit's keys.
    if ((virtualKey >= Vk0 && virtualKey <= Vk9) || (virtualKey >= VkA && virtualKey <= VkZ))
        return int(virtualKey);
    if (virtualKey >= VkF1 && virtualKey <= VkF12)
        return Qt::Key_F1 + int(virtualKey - VkF1);
    return 0;
}

Qt::Key GlobalKeyboard::getQKey(unsigned int virtualKey)
{
    const int index = getQKeyIndex(virtualKey);
    return index == 0 ? Qt::Key_unknown : Qt::Key(index);
}

intptr_t GlobalKeyboard::keyboardProcedure(int code, quintptr message, quint32 virtualKey, bool autoRepeat,
                                           quint64 time)
{
    if (code != 0 || (message != KeyDownMessage && message != KeyUpMessage))
        return 0;
    Instance()->handleKey(virtualKey, message == KeyDownMessage, autoRepeat, time);
    return 0;
}

void GlobalKeyboard::handleKey(quint32 virtualKey, bool pressed, bool autoRepeat, quint64 time)
{
    const Qt::Key key = getQKey(virtualKey);
    // A repeat's release does not let the key go.
    if (pressed || !autoRepeat) {
        switch (key) {
        case Qt::Key_Control: m_controlHeld = pressed; break;
        case Qt::Key_Alt: m_altHeld = pressed; break;
        case Qt::Key_Shift: m_shiftHeld = pressed; break;
        default: break;
        }
    }
    const ModifiersAtPress::Event event{int(virtualKey), heldModifiers(), autoRepeat, time};
    if (pressed) {
        if (!m_modifiersAtPress.pressed(event))
            return;
        emit keyPressed(key);
        emit keyPressedRaw(virtualKey);
        return;
    }
    const std::optional<Qt::KeyboardModifiers> combination = m_modifiersAtPress.take(event);
    if (!combination)
        return;
    const QScopedValueRollback<std::optional<Qt::KeyboardModifiers>> releasing(m_releaseModifiers, *combination);
    emit keyReleased(key);
    emit keyReleasedRaw(virtualKey);
}

Qt::KeyboardModifiers GlobalKeyboard::heldModifiers() const
{
    Qt::KeyboardModifiers held;
    held.setFlag(Qt::ControlModifier, m_controlHeld);
    held.setFlag(Qt::AltModifier, m_altHeld);
    held.setFlag(Qt::ShiftModifier, m_shiftHeld);
    return held;
}

Qt::KeyboardModifiers GlobalKeyboard::combinationModifiers() const
{
    return m_releaseModifiers.value_or(heldModifiers());
}
