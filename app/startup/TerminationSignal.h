#pragma once

#include <QObject>
#include <QPointer>

#include <csignal>

class QSocketNotifier;
class QWidget;

// SIGTERM (a logout, a shutdown, `kill`) taken as the user's close of the
// main window: a zip transfer running stops and cleans up as its Cancel
// does, a recording ends whole, and the program ends as after a close. By
// the system's default the process ended on the spot, and a transfer's
// temporary files stayed until the next start.
//
// The handler only writes a byte into a pipe; the window's thread reads it
// through a notifier in its event loop and closes the window there. A
// signal that comes before the loop runs waits in the pipe; one that comes
// once the window is gone is passed over, so the program ends as it was
// ending. The system's default comes back with the object's end.
//
// One object in the process; make it before the main window, so it is
// still there while the window's end winds up what runs. GUI thread only.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

    // False when the signal could not be taken (no pipe); it then ends the
    // process as before.
    bool isActive() const { return m_notifier != nullptr; }
    // The window a SIGTERM closes from now on.
    void closes(QWidget *window);

signals:
    // A SIGTERM reached the event loop (before the window is closed).
    void received();

private:
    void onSignal();

    QPointer<QWidget> m_window;
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous{};
};
