#include "BaseDravisoneMainWindow.h"

#include "AppHelper.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "GlobalConsoleTotalWidget.h"
#include "LanguageContext.h"
#include "RecordLabelsWidget.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

BaseDravisoneMainWindow *s_instance = nullptr;
// The question is modal and puts the setting back itself on Cancel; that
// change must not ask again.
bool s_languageDialogOpen = false;

constexpr int FullScreenDelayMs = 1000;
// The same key as the grave accent on a Russian layout.
constexpr int KeyCyrillicIo = 0x401;

} // namespace

BaseDravisoneMainWindow::BaseDravisoneMainWindow(DravisoneModel *model, QWidget *parent)
    : QMainWindow(parent)
    , m_model(model)
{
    s_instance = this;
    setContentsMargins(0, 0, 0, 0);
    setWindowTitle(QCoreApplication::applicationName() + QLatin1Char(' ') + AppHelper::appVersion(true));

    if (DravisoneSettings *settings = m_model ? m_model->settings() : nullptr) {
        connect(settings, &BaseDravisoneSettings::changedFullScreen, this, [this] { applyFullScreen(); });
        if (settings->getFullScreen()) {
            // The window manager has to place the maximised window first.
            connect(this, &BaseDravisoneMainWindow::startupShown, this,
                    [this] { QTimer::singleShot(FullScreenDelayMs, this, [this] { applyFullScreen(); }); });
        }
        connect(settings, &BaseDravisoneSettings::changedLanguage, this, [this] { askLanguageRestart(); });
    }

    setMinimumSize(250, 250);
    resize(900, 700);
    // Presses may be taken by the widget with the focus before they reach
    // the window; the application sees every one.
    qApp->installEventFilter(this);
}

BaseDravisoneMainWindow::~BaseDravisoneMainWindow()
{
    delete m_console.data();
    if (s_instance == this)
        s_instance = nullptr;
    AppHelper::quit();
}

BaseDravisoneMainWindow *BaseDravisoneMainWindow::instance()
{
    return s_instance;
}

void BaseDravisoneMainWindow::handleKey(QKeyEvent *)
{
}

bool BaseDravisoneMainWindow::canClose()
{
    return true;
}

QWidget *BaseDravisoneMainWindow::createDeviceWindow()
{
    return nullptr;
}

bool BaseDravisoneMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    // The filter sees a press once for every widget it travels up through;
    // the same press told again changes nothing.
    const ModifiersAtPress::Event stamped = ModifiersAtPress::eventOf(*key, key->modifiers());
    if (type == QEvent::KeyPress) {
        m_modifiersAtPress.pressed(stamped);
    } else if (widget != this && widget == QApplication::focusWidget()) {
        // Spin boxes and other editors keep the releases they are given, so
        // the window's own keys are taken before the focused widget sees
        // them; any other release goes its usual way up to the window.
        const std::optional<Qt::KeyboardModifiers> held = m_modifiersAtPress.atRelease(stamped);
        if (held && handleHotKey(key->key(), held->testFlag(Qt::ControlModifier))) {
            m_modifiersAtPress.take(stamped);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void BaseDravisoneMainWindow::keyReleaseEvent(QKeyEvent *event)
{
    const std::optional<Qt::KeyboardModifiers> held =
        m_modifiersAtPress.take(ModifiersAtPress::eventOf(*event, event->modifiers()));
    if (!held) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    const bool ctrl = held->testFlag(Qt::ControlModifier);
    const bool alt = held->testFlag(Qt::AltModifier);
    bool decline = false;
    if (!handleHotKey(event->key(), ctrl)) {
        handleKey(event);
        emit keyPressed(Qt::Key(event->key()), ctrl, alt, decline);
        if (!decline)
            return;
    }
    event->setAccepted(false);
}

bool BaseDravisoneMainWindow::handleHotKey(int key, bool ctrl)
{
    if (ctrl && (key == Qt::Key_QuoteLeft || key == KeyCyrillicIo || key == Qt::Key_Backspace)) {
        showConsole();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_model)
            m_model->settings()->setFullScreen(false);
        return true;
    }
    const bool windowKey = (key == Qt::Key_F1 && ctrl) || key == Qt::Key_F11 || key == Qt::Key_F12;
    // A preset on the same key puts its text into the running recording
    // instead; doing both would surprise whoever pressed it.
    if (!windowKey || RecordLabelsWidget::claimsHotKey(key, ctrl))
        return false;
    if (key == Qt::Key_F1) {
        showDeviceWindow();
    } else if (key == Qt::Key_F11) {
        if (m_model)
            m_model->settings()->setFullScreen(false);
        switchMaximised();
    } else if (m_model) {
        DravisoneSettings *settings = m_model->settings();
        settings->setFullScreen(!settings->getFullScreen());
    }
    return true;
}

void BaseDravisoneMainWindow::switchMaximised()
{
    if (windowState() == Qt::WindowMaximized)
        setWindowState(Qt::WindowActive);
    else
        setWindowState(Qt::WindowMaximized);
}

void BaseDravisoneMainWindow::showConsole()
{
    if (!m_console) {
        m_console = new GlobalConsoleTotalWidget(nullptr);
        m_console->setMinimumSize(400, 300);
        m_console->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_console->show();
    m_console->activateWindow();
    m_console->raise();
}

void BaseDravisoneMainWindow::showDeviceWindow()
{
    if (m_deviceWindow) {
        m_deviceWindow->show();
        m_deviceWindow->raise();
        return;
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    QWidget *window = createDeviceWindow();
    if (!window)
        return;
    // A closed window goes at once: a hidden one would keep its hot keys and
    // its hub connections alive, and the next Ctrl+F1 makes a fresh one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_deviceWindow = window;
    if (screens.size() >= 2) {
        for (QScreen *other : screens) {
            if (other == screen())
                continue;
            window->move(other->geometry().topLeft() + QPoint(20, 20));
            window->setWindowState(Qt::WindowMaximized);
            break;
        }
    } else {
        // One screen: over the main window, large enough for the sweep and
        // the bar under it, never larger than the screen.
        const QRect available = (screen() ? screen() : screens.first())->availableGeometry();
        const QSize size =
            window->minimumSizeHint().expandedTo(available.size() * 3 / 4).boundedTo(available.size());
        window->resize(size);
        window->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window->show();
}

void BaseDravisoneMainWindow::closeSideWindows()
{
    if (m_console)
        m_console->close();
    if (m_deviceWindow)
        m_deviceWindow->close();
}

void BaseDravisoneMainWindow::closeEvent(QCloseEvent *event)
{
    if (!canClose()) {
        event->ignore();
        return;
    }
    closeSideWindows();
    emit closing();
    QMainWindow::closeEvent(event);
}

void BaseDravisoneMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    emit startupShown();
}

void BaseDravisoneMainWindow::applyFullScreen()
{
    if (!m_model)
        return;
    const bool fullScreen = m_model->settings()->getFullScreen();
    if (!m_normalGeometry) {
        showNormal();
        m_normalGeometry = geometry();
    }
    if (fullScreen) {
        if (windowState() == Qt::WindowMaximized)
            showNormal();
        // Taken before the flags change: that hides the window, and the
        // window manager may report a hidden window's place differently.
        m_normalGeometry = geometry();
    }
    setWindowFlag(Qt::FramelessWindowHint, fullScreen);
    setWindowFlag(Qt::WindowStaysOnTopHint, fullScreen);
    const QScreen *current = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = current ? current->geometry() : QRect();

    if (fullScreen) {
        show();
        // One pixel short of the screen, so that the window manager does not
        // take the window for an exclusive full-screen one.
        setGeometry(screenRect.adjusted(0, 0, 0, -1));
        return;
    }

    // Bring the title bar back onto the screen, wherever the screens are now.
    QRect normal = *m_normalGeometry;
    if (normal.top() < screenRect.top() + 40)
        normal.setTop(screenRect.top() + 40);
    else if (normal.top() > screenRect.top() + screenRect.height() - 100)
        normal.setTop(screenRect.top() + screenRect.height() - 100);
    if (normal.left() < screenRect.left() + 30)
        normal.setLeft(screenRect.left() + 30);
    // Changing the flags hid the window; placed while hidden, the window
    // manager would take the position for the frame's and shift it.
    show();
    setGeometry(normal);
    if (windowState() == Qt::WindowMaximized)
        showMaximized();
    else
        showNormal();
}

void BaseDravisoneMainWindow::askLanguageRestart()
{
    if (s_languageDialogOpen || !m_model)
        return;
    QScopedValueRollback<bool> open(s_languageDialogOpen, true);

    const QString running = LanguageContext::currentLanguage();
    const QString other = running == QLatin1String("ru_RU") ? QStringLiteral("en_US") : QStringLiteral("ru_RU");
    struct Both
    {
        QString here;
        QString there;
    };
    const auto both = [&other](const char *text) {
        return Both{QCoreApplication::translate("Generic", text),
                    LanguageContext::translate(QStringLiteral("Generic"), QString::fromUtf8(text), other)};
    };
    const auto buttonText = [&both](const char *text) {
        const Both b = both(text);
        return b.here == b.there ? b.here : b.here + QLatin1Char('/') + b.there;
    };
    const Both title = both("Language change");
    const Both message = both("To translate the app to the other language a restart is required. \nRestart now?");
    const int answer = AppHelper::confirmDialogWithCancel(
        title.here + QLatin1Char('/') + title.there, message.here + QStringLiteral("\r\n\r\n") + message.there,
        QMessageBox::Question, {buttonText("OK"), buttonText("Not now"), buttonText("Cancel")});

    DravisoneSettings *settings = m_model->settings();
    if (answer == -1) {
        settings->setLanguage(running.contains(QLatin1String("en"), Qt::CaseInsensitive) ? BaseDravisoneSettings::en_US
                                                                                        : BaseDravisoneSettings::ru_RU);
        return;
    }
    settings->save();
    if (answer == 1) {
        if (restartApplication)
            restartApplication();
        else
            AppHelper::restart();
    }
}
