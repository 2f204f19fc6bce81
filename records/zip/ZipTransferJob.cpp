#include "ZipTransferJob.h"

#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// A transfer shorter than this passes without a progress window.
constexpr int kQuietMs = 300;
constexpr int kSteps = 1000;
constexpr double kMegabyte = 1024.0 * 1024.0;
// In lines of text: a window as narrow as its label leaves a sliver of a
// bar and a title the window manager cuts.
constexpr int kLeastWidthLines = 22;

} // namespace

ZipTransferJob::ZipTransferJob(QWidget *parent, const QString &title, const QString &label,
                               const QElapsedTimer &sinceAction)
    : QObject(parent), m_title(title), m_label(label)
{
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    m_showTimer->setTimerType(Qt::PreciseTimer);
    connect(m_showTimer, &QTimer::timeout, this, &ZipTransferJob::showWindow);
    const qint64 spent = sinceAction.isValid() ? sinceAction.elapsed() : 0;
    m_showTimer->start(int(std::clamp<qint64>(kQuietMs - spent, 0, kQuietMs)));
    makeWindow();
}

ZipTransferJob::~ZipTransferJob()
{
    // The work goes first: it may still read what is held.
    m_work.stop();
    if (!m_held.isEmpty())
        FilesInUse::release(m_held, m_use, this);
    delete m_window;
}

void ZipTransferJob::hold(const QStringList &paths, FilesInUse::Use use)
{
    if (!m_held.isEmpty())
        FilesInUse::release(m_held, m_use, this);
    m_held = paths;
    m_use = use;
    FilesInUse::hold(m_held, m_use, this);
}

void ZipTransferJob::cancel()
{
    m_cancel->store(true);
    hideWindow();
}

QProgressDialog *ZipTransferJob::progressWindow() const
{
    return m_shown ? m_window.data() : nullptr;
}

// Made, laid out and styled at the start, so the window thread has only to
// show it once the quiet time is over.
void ZipTransferJob::makeWindow()
{
    auto *parent = qobject_cast<QWidget *>(this->parent());
    m_window = new QProgressDialog(parent ? parent->window() : nullptr, Qt::Dialog);
    m_window->setObjectName(QStringLiteral("zipProgress"));
    m_window->setWindowModality(Qt::NonModal);
    m_window->setWindowTitle(m_title);
    m_window->setAutoClose(false);
    m_window->setAutoReset(false);
    // Shown by this job, never by the dialog's own guess of the time left.
    m_window->setMinimumDuration(std::numeric_limits<int>::max());
    m_window->setRange(0, kSteps);
    m_window->setCancelButtonText(tr("Cancel"));
    connect(m_window, &QProgressDialog::canceled, this, &ZipTransferJob::cancel);
    m_window->ensurePolished();
}

void ZipTransferJob::showWindow()
{
    if (cancelled() || !m_window || m_shown)
        return;
    m_shown = true;
    showProgress(m_done, m_total);
    m_window->resize(std::max(m_window->sizeHint().width(), m_window->fontMetrics().height() * kLeastWidthLines),
                     m_window->sizeHint().height());
    m_window->show();
}

void ZipTransferJob::showProgress(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    if (!m_window || !m_shown)
        return;
    m_window->setLabelText(m_label + QLatin1Char('\n')
                           + tr("%1 of %2 MB").arg(done / kMegabyte, 0, 'f', 0).arg(total / kMegabyte, 0, 'f', 0));
    m_window->setValue(total > 0 ? int(double(done) / double(total) * kSteps) : 0);
}

void ZipTransferJob::hideWindow()
{
    m_showTimer->stop();
    if (m_window)
        m_window->hide();
}

void ZipTransferJob::finish()
{
    hideWindow();
    emit ended();
    deleteLater();
}
