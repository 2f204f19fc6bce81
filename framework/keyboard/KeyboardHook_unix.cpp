#include "KeyboardHook.h"

#include "GlobalKeyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Windows virtual-key codes for the keys the application receives, so that
// the hot keys see the same codes on every platform.
quint32 virtualKeyFor(const QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 96 + quint32(key - Qt::Key_0); // VK_NUMPAD0..9
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        case Qt::Key_Enter: return 13;
        default: break;
        }
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint32(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // The low-level hook reports the sided codes of the modifier keys.
    case Qt::Key_Shift: return 160;
    case Qt::Key_Control: return 162;
    case Qt::Key_Alt: return 164;
    case Qt::Key_AltGr: return 165;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

// Windows reports keys pressed while Alt is held, Alt itself and F10 as
// system keys, which the hot keys ignore; the same rule holds here.
bool isSystemKey(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_Alt
        || event->key() == Qt::Key_AltGr || event->key() == Qt::Key_F10;
}

// Watches the key events that the windowing system delivers to the
// application's top-level windows. Every key event reaches its window first
// and only then the focus widget and its parents, so filtering at the window
// sees each event exactly once. Events are never consumed.
class ApplicationKeyFilter final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
            const auto *keyEvent = static_cast<const QKeyEvent *>(event);
            const bool pressed = type == QEvent::KeyPress;
            quintptr message;
            if (isSystemKey(keyEvent))
                message = pressed ? GlobalKeyboard::SystemKeyDownMessage : GlobalKeyboard::SystemKeyUpMessage;
            else
                message = pressed ? GlobalKeyboard::KeyDownMessage : GlobalKeyboard::KeyUpMessage;
            const quint32 virtualKey = virtualKeyFor(keyEvent);
            const ModifiersAtPress::Event stamp = ModifiersAtPress::eventOf(*keyEvent, {});
            if (virtualKey != 0)
                GlobalKeyboard::keyboardProcedure(0, message, virtualKey, stamp.autoRepeat, stamp.time);
        }
        return false;
    }
};

class ApplicationKeyboardHook final : public KeyboardHook
{
public:
    ~ApplicationKeyboardHook() override { uninstall(); }

    bool install(GlobalKeyboard *) override
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return false;
        m_filter = new ApplicationKeyFilter;
        // Dies with the application, so no filter outlives the object it watches.
        m_filter->setParent(application);
        application->installEventFilter(m_filter);
        return true;
    }

    void uninstall() override
    {
        delete m_filter.data();
        m_filter = nullptr;
    }

    bool isInstalled() const override { return !m_filter.isNull(); }

private:
    QPointer<ApplicationKeyFilter> m_filter;
};

} // namespace

std::unique_ptr<KeyboardHook> KeyboardHook::createPlatformHook()
{
    return std::make_unique<ApplicationKeyboardHook>();
}
