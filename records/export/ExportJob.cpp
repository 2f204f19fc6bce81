#include "ExportJob.h"

#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// How much nicer than the program an export's worker is: the window's
// thread gets a core first when the machine is busy.
constexpr int kWorkerNiceness = 5;
// An export shorter than this passes without a progress window.
constexpr int kWindowAfterMs = 300;
// How often the window looks at the progress.
constexpr int kProgressEveryMs = 50;
constexpr int kBarSteps = 1000;
// In lines of text: a window as narrow as its label leaves a sliver of a
// bar and a title the window manager cuts.
constexpr int kWindowWidthLines = 22;

ExportJob::StepHook &stepHook()
{
    static ExportJob::StepHook hook;
    return hook;
}

} // namespace

void ExportJob::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

void ExportJob::runStepHook(qint64 done, qint64 total, const std::function<bool()> &stopped)
{
    if (stepHook())
        stepHook()(done, total, stopped);
}

void ExportJob::yieldToTheWindow()
{
    BackgroundWork::lowerThisThread(kWorkerNiceness);
}

ExportJob::ExportJob(QWidget *parent, const QString &title, const QString &label, Describe describe,
                     const QElapsedTimer &sinceAction)
    : QObject(parent), m_label(label), m_describe(std::move(describe))
{
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    m_showTimer->setTimerType(Qt::PreciseTimer);
    connect(m_showTimer, &QTimer::timeout, this, &ExportJob::showWindow);
    const qint64 spent = sinceAction.isValid() ? sinceAction.elapsed() : 0;
    m_showTimer->start(int(std::clamp<qint64>(kWindowAfterMs - spent, 0, kWindowAfterMs)));
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressEveryMs);
    connect(m_progressTimer, &QTimer::timeout, this, &ExportJob::showProgress);

    // Made, laid out and styled now, so that the window thread has only to
    // show it once the quiet time is over.
    m_window = new QProgressDialog(parent ? parent->window() : nullptr, Qt::Dialog);
    m_window->setObjectName(QStringLiteral("exportProgress"));
    m_window->setWindowModality(Qt::NonModal);
    m_window->setWindowTitle(title);
    m_window->setAutoClose(false);
    m_window->setAutoReset(false);
    // Shown by this job, never by the dialog's own guess of the time left.
    m_window->setMinimumDuration(std::numeric_limits<int>::max());
    m_window->setRange(0, kBarSteps);
    m_window->setCancelButtonText(tr("Cancel"));
    connect(m_window, &QProgressDialog::canceled, this, &ExportJob::cancel);
    m_window->ensurePolished();
}

ExportJob::~ExportJob()
{
    m_work.stop();
    delete m_window;
}

void ExportJob::cancel()
{
    if (m_told->cancel.exchange(true))
        return;
    hideWindow();
    emit cancelRequested();
}

void ExportJob::tell(qint64 done, qint64 total)
{
    m_told->total.store(total);
    m_told->done.store(done);
}

void ExportJob::finishEarly()
{
    finish();
}

QProgressDialog *ExportJob::progressWindow() const
{
    return m_shown ? m_window.data() : nullptr;
}

void ExportJob::showWindow()
{
    if (cancelled() || !m_window || m_shown)
        return;
    m_shown = true;
    showProgress();
    m_progressTimer->start();
    m_window->resize(std::max(m_window->sizeHint().width(), m_window->fontMetrics().height() * kWindowWidthLines),
                     m_window->sizeHint().height());
    m_window->show();
}

void ExportJob::showProgress()
{
    if (!m_window || !m_shown)
        return;
    const qint64 total = m_told->total.load();
    const qint64 done = m_told->done.load();
    const QString told = m_describe ? m_describe(done, total) : QString();
    const QString text = told.isEmpty() ? m_label : m_label + QLatin1Char('\n') + told;
    if (text != m_window->labelText())
        m_window->setLabelText(text);
    m_window->setValue(total > 0 ? int(double(std::clamp<qint64>(done, 0, total)) / double(total) * kBarSteps) : 0);
}

void ExportJob::hideWindow()
{
    m_showTimer->stop();
    m_progressTimer->stop();
    if (m_window)
        m_window->hide();
}

void ExportJob::finish()
{
    hideWindow();
    emit ended();
    deleteLater();
}
