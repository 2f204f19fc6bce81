/*
 * Runs the window's side of an export. Worker and window share only the atomics in Told: the work
 * stores its counts there, a timer on the GUI thread carries them to the progress window, and
 * cancel() leaves a flag the work checks at each step. A job ends through finish(), whether its
 * work has returned or never started.
 */
#include "ExportJob.h"

#include "LateProgressWindow.h"

#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {

// How much nicer than the program an export's worker is: the window's
// thread gets a core first when the machine is busy.
constexpr int kWorkerNiceness = 5;
// How often the window looks at the progress.
constexpr int kProgressEveryMs = 50;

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
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressEveryMs);
    connect(m_progressTimer, &QTimer::timeout, this, &ExportJob::showProgress);
    m_window = new LateProgressWindow(this, parent, QStringLiteral("exportProgress"), title, tr("Cancel"),
                                      sinceAction);
    connect(m_window, &LateProgressWindow::showing, this, [this] {
        // Fills the window at once instead of leaving it blank until the first timer tick.
        showProgress();
        m_progressTimer->start();
    });
    connect(m_window, &LateProgressWindow::canceled, this, &ExportJob::cancel);
}

ExportJob::~ExportJob()
{
    m_work.stop();
    delete m_window;
}

void ExportJob::cancel()
{
    // exchange() returns the previous value, so a second cancel neither hides the window nor emits
    // again.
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
    return m_window ? m_window->shown() : nullptr;
}

void ExportJob::showProgress()
{
    QProgressDialog *window = progressWindow();
    if (!window)
        return;
    const qint64 total = m_told->total.load();
    const qint64 done = m_told->done.load();
    const QString told = m_describe ? m_describe(done, total) : QString();
    const QString text = told.isEmpty() ? m_label : m_label + QLatin1Char('\n') + told;
    // Many ticks bring no new text, so the label is left alone then.
    if (text != window->labelText())
        window->setLabelText(text);
    const int steps = LateProgressWindow::kBarSteps;
    // The two counts are read separately and may come from different steps; clamping keeps the bar
    // in range. 30 of 120 fills a quarter, and an unknown total of 0 shows an empty bar.
    window->setValue(total > 0 ? int(double(std::clamp<qint64>(done, 0, total)) / double(total) * steps) : 0);
}

void ExportJob::hideWindow()
{
    m_progressTimer->stop();
    m_window->hide();
}

void ExportJob::finish()
{
    hideWindow();
    emit ended();
    // Deferred because the job's own code and the receivers of ended() may still be running on
    // this object.
    deleteLater();
}
