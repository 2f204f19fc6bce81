#pragma once

#include "BackgroundWork.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class LateProgressWindow;
class QProgressDialog;
class QTimer;
class QWidget;

// An export of the records page written on a worker while the window goes
// on. 0.3 s after the user's action a progress window (not modal) names the
// file and tells how far the work is, with Cancel; closing it cancels too.
// The work is told to stop through its step function and leaves no file of
// its own then; once it has returned, done() runs on this thread and the job
// deletes itself. Destroyed while the work runs (the page goes as the
// program ends), it stops the work and waits for it, without done().
//
// Made a child of the page, on the GUI thread.
class ExportJob : public QObject
{
    Q_OBJECT
public:
    // Told by the work how far it is (done of total); false when it is to
    // stop. Any thread.
    using Step = std::function<bool(qint64 done, qint64 total)>;
    // What the window says of that progress, below the file's name.
    using Describe = std::function<QString(qint64 done, qint64 total)>;

    // `title` is the progress window's caption, `label` names the file
    // inside it. `sinceAction` runs from the user's action: the window shows
    // 0.3 s after that, not after the preparations that followed it.
    ExportJob(QWidget *parent, const QString &title, const QString &label, Describe describe,
              const QElapsedTimer &sinceAction = QElapsedTimer());
    ~ExportJob() override;

    // Runs work(step) on a worker; its result reaches done(result) here.
    template <typename Work, typename Done>
    void start(Work work, Done done);
    // Before start(), for what is prepared on this thread (records read on
    // workers of their own): how far it is, as the work's steps tell it.
    void tell(qint64 done, qint64 total);
    // Ends a job whose work never started (nothing to write, or cancelled
    // while it was prepared): the window goes, then the job.
    void finishEarly();

    // As the progress window's Cancel: the work stops at its next step.
    void cancel();
    bool cancelled() const { return m_told->cancel.load(); }
    bool isRunning() const { return m_work.isRunning(); }
    // Null until shown.
    QProgressDialog *progressWindow() const;

    // For tests: runs on the worker of every job at every step, once the
    // step is told and before it asks whether to go on; `stopped` says
    // whether the work was told to stop (Cancel, or the job going). Set
    // while no job runs; null: nothing.
    using StepHook = std::function<void(qint64 done, qint64 total, const std::function<bool()> &stopped)>;
    static void setStepHook(StepHook hook);

signals:
    // Cancel was pressed (or cancel() called): the work stops at its next
    // step; what prepares it should stop too.
    void cancelRequested();
    // The work has returned and done() has run, or the job finished early.
    void ended();

private:
    // What the work told last, read by the window a few times a second: a
    // step that holds the work long (a page of many channels) is shown while
    // it lasts, and the window is never told more often than it can show.
    struct Told
    {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        std::atomic<bool> cancel{false};
    };

    static void runStepHook(qint64 done, qint64 total, const std::function<bool()> &stopped);
    // Lowers the calling worker's share of the cores: the window's thread,
    // and a recording's work on it, come first while an export runs.
    static void yieldToTheWindow();
    void showProgress();
    void hideWindow();
    void finish();

    QString m_label;
    Describe m_describe;
    LateProgressWindow *m_window = nullptr;
    QTimer *m_progressTimer = nullptr;
    std::shared_ptr<Told> m_told = std::make_shared<Told>();
    BackgroundWork m_work;
};

template <typename Work, typename Done>
void ExportJob::start(Work work, Done done)
{
    m_work.start(
        this, QStringLiteral("export"),
        [work = std::move(work), told = m_told](const BackgroundWork::Control &control) mutable {
            yieldToTheWindow();
            const std::function<bool()> stopped = [&control, &told] {
                return control.stopped() || told->cancel.load();
            };
            const Step step = [&told, &stopped](qint64 done, qint64 total) {
                told->total.store(total);
                told->done.store(done);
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
