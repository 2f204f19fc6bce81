/*
 * Keeps a transfer's state on the GUI thread while its worker runs: the progress figures, the
 * files held and the flag that stops the work. Progress posted by the worker is stored here and
 * drawn once the window is up. Cancelling only raises the flag; the end comes later through
 * finish, or through the destructor, which stops the work first.
 */
#include "FileTransferJob.h"

#include "LateProgressWindow.h"

#include <QProgressDialog>

#include <utility>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

FileTransferJob::StepHook &stepHook()
{
    static FileTransferJob::StepHook hook;
    return hook;
}

} // namespace

void FileTransferJob::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

QList<FileTransferJob *> &FileTransferJob::jobs()
{
    static QList<FileTransferJob *> all;
    return all;
}

void FileTransferJob::cancelAll()
{
    // cancel only raises a flag and deletes no job, so the list does not change under the loop.
    for (FileTransferJob *job : std::as_const(jobs()))
        job->cancel();
}

void FileTransferJob::runStepHook(qint64 done, qint64 total, const std::function<bool()> &stopped)
{
    if (stepHook())
        stepHook()(done, total, stopped);
}

FileTransferJob::FileTransferJob(QWidget *parent, const QString &title, const QString &label,
                               const QElapsedTimer &sinceAction)
    : QObject(parent), m_label(label)
{
    jobs().append(this);
    m_window = new LateProgressWindow(this, parent, QStringLiteral("transferProgress"), title, tr("Cancel"), sinceAction);
    // A window that comes up late starts from the last figures kept, not from zero.
    connect(m_window, &LateProgressWindow::showing, this, [this] { showProgress(m_done, m_total); });
    connect(m_window, &LateProgressWindow::canceled, this, &FileTransferJob::cancel);
}

FileTransferJob::~FileTransferJob()
{
    jobs().removeOne(this);
    // The work goes first: it may still read what is held.
    m_work.stop();
    if (!m_held.isEmpty())
        FilesInUse::release(m_held, m_use, this);
    delete m_window;
}

void FileTransferJob::hold(const QStringList &paths, FilesInUse::Use use)
{
    // One set with one use at a time: a second call lets go of the first set.
    if (!m_held.isEmpty())
        FilesInUse::release(m_held, m_use, this);
    m_held = paths;
    m_use = use;
    FilesInUse::hold(m_held, m_use, this);
}

void FileTransferJob::cancel()
{
    // The window goes once the work has taken away what it made.
    m_cancel->store(true);
}

QProgressDialog *FileTransferJob::progressWindow() const
{
    return m_window->shown();
}

void FileTransferJob::showProgress(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    QProgressDialog *window = progressWindow();
    if (!window)
        return;
    window->setLabelText(m_label + QLatin1Char('\n')
                         + tr("%1 of %2 MB").arg(done / kMegabyte, 0, 'f', 0).arg(total / kMegabyte, 0, 'f', 0));
    // 50 of 200 MB fills a quarter of the bar; a total of 0 leaves it empty instead of dividing by
    // zero.
    window->setValue(total > 0 ? int(double(done) / double(total) * LateProgressWindow::kBarSteps) : 0);
}

void FileTransferJob::hideWindow()
{
    m_window->hide();
}

void FileTransferJob::finish()
{
    hideWindow();
    emit ended();
    // Deleted later from the event loop: the callback that called this still runs inside the job.
    deleteLater();
}
