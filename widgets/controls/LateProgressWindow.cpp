#include "LateProgressWindow.h"

#include <QCloseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// Work shorter than this passes without a progress window.
constexpr int kQuietMs = 300;
// In lines of text: a window as narrow as its label leaves a sliver of a
// bar and a title the window manager cuts.
constexpr int kLeastWidthLines = 22;

} // namespace

LateProgressWindow::LateProgressWindow(QObject *owner, QWidget *over, const QString &objectName,
                                       const QString &title, const QString &cancelText,
                                       const QElapsedTimer &sinceAction)
    : QObject(owner)
{
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    m_showTimer->setTimerType(Qt::PreciseTimer);
    connect(m_showTimer, &QTimer::timeout, this, &LateProgressWindow::show);
    const qint64 spent = sinceAction.isValid() ? sinceAction.elapsed() : 0;
    m_showTimer->start(int(std::clamp<qint64>(kQuietMs - spent, 0, kQuietMs)));

    m_window = new QProgressDialog(over ? over->window() : nullptr, Qt::Dialog);
    m_window->setObjectName(objectName);
    m_window->setWindowModality(Qt::NonModal);
    m_window->setWindowTitle(title);
    m_window->setAutoClose(false);
    m_window->setAutoReset(false);
    // Shown by its owner's time, never by the dialog's own guess of the time left.
    m_window->setMinimumDuration(std::numeric_limits<int>::max());
    m_window->setRange(0, kBarSteps);
    m_window->setCancelButtonText(cancelText);
    // Cancel, and a close by the window manager, only ask: the window stays
    // until its owner hides it, once the work has ended and taken away what
    // it made.
    // (The dialog's own connection is by name, and goes only by name.)
    disconnect(m_window, SIGNAL(canceled()), m_window, SLOT(cancel()));
    connect(m_window, &QProgressDialog::canceled, this, [this] {
        if (auto *button = m_window->findChild<QPushButton *>())
            button->setEnabled(false);
        emit canceled();
    });
    m_watched = m_window;
    m_window->installEventFilter(this);
    m_window->ensurePolished();
}

LateProgressWindow::~LateProgressWindow()
{
    // Its destruction sends events through the filter while it is no longer
    // a QProgressDialog.
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_window;
}

QProgressDialog *LateProgressWindow::shown() const
{
    return m_shown ? m_window.data() : nullptr;
}

void LateProgressWindow::hide()
{
    m_showTimer->stop();
    if (m_window)
        m_window->hide();
}

bool LateProgressWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own type is looked at only for a close: while it is
    // destroyed, as its owner's child too, it is a QProgressDialog no more.
    if (event->type() == QEvent::Close && watched == m_watched && m_window) {
        event->ignore();
        emit m_window->canceled();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LateProgressWindow::show()
{
    if (!m_window || m_shown)
        return;
    m_shown = true;
    emit showing();
    m_window->resize(std::max(m_window->sizeHint().width(), m_window->fontMetrics().height() * kLeastWidthLines),
                     m_window->sizeHint().height());
    m_window->show();
}
