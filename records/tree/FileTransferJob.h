#pragma once

#include "BackgroundWork.h"
#include "FilesInUse.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class LateProgressWindow;
class QProgressDialog;
class QWidget;

// A transfer of records' files running on a worker while the window goes
// on: a zip export or import, a copy of a record, a move across file
// systems, a record saved to another file system. 0.3 s after the user's
// action a progress window (not modal: the records stay usable) names the
// file and shows the part done, with Cancel; closing it cancels too. It is
// made beforehand, so showing it is all that is left to do then, and it is
// told the progress a few times a second. The work is told to stop through
// its step function, and once it has returned, done() runs on this thread
// and the job deletes itself. The files it holds (FilesInUse) are let go
// then. Destroyed while the work runs (the program ends, the main window
// is closed), it stops the work as Cancel does and waits for it; done() is
// not called, so the work leaves nothing of its own behind when stopped.
//
// Made a child of the records table or the records page, on the GUI thread.
class FileTransferJob : public QObject
{
    Q_OBJECT
public:
    // Told by the work the bytes done and all it has; false when it is to
    // stop. Any thread.
    using Step = std::function<bool(qint64 done, qint64 total)>;

    // `title` is the progress window's caption, short enough for a window
    // manager's title bar; `label` names the file inside the window.
    // `sinceAction` runs from the user's action (the archive chosen, the
    // import confirmed): the window shows 0.3 s after that, not after the
    // preparations that followed it.
    FileTransferJob(QWidget *parent, const QString &title, const QString &label,
                   const QElapsedTimer &sinceAction = QElapsedTimer());
    ~FileTransferJob() override;

    // Held until the job is gone.
    void hold(const QStringList &paths, FilesInUse::Use use);

    // Runs work(step) on a worker; its result reaches done(result) here.
    template <typename Work, typename Done>
    void start(Work work, Done done);

    // As the progress window's Cancel: the work stops at its next step;
    // the window stays until it has.
    void cancel();
    bool cancelled() const { return m_cancel->load(); }
    // The program ends (its main window closes): every transfer is told to
    // stop now, as with Cancel, not once its job is destroyed, which the
    // end of a busy machine puts seconds later, long enough for a transfer
    // to finish and place what the user left.
    static void cancelAll();
    // Null until shown.
    QProgressDialog *progressWindow() const;

    // For tests: runs on the worker at the work's first step.
    std::function<void()> whileRunning;
    // For tests: runs on the worker of every job at every step, once it is
    // told and before it asks whether to go on; `stopped` says whether the
    // work was told to stop (Cancel, or the job going). Set while no job
    // runs; null: nothing.
    using StepHook = std::function<void(qint64 done, qint64 total, const std::function<bool()> &stopped)>;
    static void setStepHook(StepHook hook);

signals:
    // The work has returned and done() has run.
    void ended();

private:
    static constexpr int kReportEveryMs = 50;

    static void runStepHook(qint64 done, qint64 total, const std::function<bool()> &stopped);
    // The jobs that exist, on the GUI thread.
    static QList<FileTransferJob *> &jobs();

    void showProgress(qint64 done, qint64 total);
    void hideWindow();
    void finish();

    QString m_label;
    LateProgressWindow *m_window = nullptr;
    qint64 m_done = 0;
    qint64 m_total = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    QStringList m_held;
    FilesInUse::Use m_use = FilesInUse::Use::ZipExport;
    BackgroundWork m_work;
};

template <typename Work, typename Done>
void FileTransferJob::start(Work work, Done done)
{
    m_work.start(
        this, QStringLiteral("file transfer"),
        [work = std::move(work), cancel = m_cancel, first = std::move(whileRunning),
         self = this](const BackgroundWork::Control &control) mutable {
            // The window is told at most every kReportEveryMs: told after
            // every block, hundreds of times a second, it spent the window
            // thread on its label, and the progress window came up seconds
            // late on a busy machine.
            const std::function<bool()> stopped = [&control, &cancel] {
                return control.stopped() || cancel->load();
            };
            const Step step = [&control, &first, &stopped, self,
                               reported = std::chrono::steady_clock::time_point()](qint64 done, qint64 total) mutable {
                if (first)
                    std::exchange(first, nullptr)();
                const auto now = std::chrono::steady_clock::now();
                if (done >= total || now - reported >= std::chrono::milliseconds(kReportEveryMs)) {
                    reported = now;
                    control.post([self, done, total] { self->showProgress(done, total); });
                }
                runStepHook(done, total, stopped);
                return !stopped();
            };
            return work(step);
        },
        [this, done = std::move(done)](auto result) mutable {
            // Its end told without the window beside it.
            hideWindow();
            done(std::move(result));
            finish();
        });
}
