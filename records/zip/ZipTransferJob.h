#pragma once

#include "BackgroundWork.h"
#include "FilesInUse.h"

#include <QElapsedTimer>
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

// A zip export or import running on a worker while the window goes on.
// 0.3 s after the user's action a progress window (not modal: the records
// stay usable) names the archive and shows the part done, with Cancel;
// closing it cancels too. It is made beforehand, so showing it is all that
// is left to do then, and it is told the progress a few times a second.
// The work is told to stop through its step function, and once it has
// returned, done() runs on this thread and the job deletes itself. The files
// it holds (FilesInUse) are let go then. Destroyed while the work runs (the
// program ends), it stops the work and waits for it; done() is not called.
//
// Made a child of the records table, on the GUI thread.
class ZipTransferJob : public QObject
{
    Q_OBJECT
public:
    // Told by the work the bytes done and all it has; false when it is to
    // stop. Any thread.
    using Step = std::function<bool(qint64 done, qint64 total)>;

    // `title` is the progress window's caption, short enough for a window
    // manager's title bar; `label` names the archive inside the window.
    // `sinceAction` runs from the user's action (the archive chosen, the
    // import confirmed): the window shows 0.3 s after that, not after the
    // preparations that followed it.
    ZipTransferJob(QWidget *parent, const QString &title, const QString &label,
                   const QElapsedTimer &sinceAction = QElapsedTimer());
    ~ZipTransferJob() override;

    // Held until the job is gone.
    void hold(const QStringList &paths, FilesInUse::Use use);

    // Runs work(step) on a worker; its result reaches done(result) here.
    template <typename Work, typename Done>
    void start(Work work, Done done);

    // As the progress window's Cancel: the work stops at its next step.
    void cancel();
    bool cancelled() const { return m_cancel->load(); }
    // Null until shown.
    QProgressDialog *progressWindow() const;

    // For tests: runs on the worker at the work's first step.
    std::function<void()> whileRunning;

signals:
    // The work has returned and done() has run.
    void ended();

private:
    static constexpr int kReportEveryMs = 50;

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
void ZipTransferJob::start(Work work, Done done)
{
    m_work.start(
        this, QStringLiteral("zip transfer"),
        [work = std::move(work), cancel = m_cancel, first = std::move(whileRunning),
         self = this](const BackgroundWork::Control &control) mutable {
            // The window is told at most every kReportEveryMs: told after
            // every block, hundreds of times a second, it spent the window
            // thread on its label, and the progress window came up seconds
            // late on a busy machine.
            const Step step = [&control, &cancel, &first, self,
                               reported = std::chrono::steady_clock::time_point()](qint64 done, qint64 total) mutable {
                if (first)
                    std::exchange(first, nullptr)();
                const auto now = std::chrono::steady_clock::now();
                if (done >= total || now - reported >= std::chrono::milliseconds(kReportEveryMs)) {
                    reported = now;
                    control.post([self, done, total] { self->showProgress(done, total); });
                }
                return !control.stopped() && !cancel->load();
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
