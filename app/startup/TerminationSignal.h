#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <csignal>

class QSocketNotifier;
class QWidget;

// The signals that ask the program to end taken as the user's close of the
// main window: SIGTERM (a logout, a shutdown, `kill`), SIGINT (Ctrl+C in the
// terminal that started the program) and SIGHUP (that terminal closed). A
// zip transfer running stops and cleans up as its Cancel does, a recording
// ends whole, and the program ends as after a close. By the system's default
// the process ended on the spot, and a transfer's temporary files stayed
// until the next start.
//
// The handler only notes the signal and writes a byte into a pipe; the
// window's thread reads it through a notifier in its event loop and closes
// the window there. Before the window is given, the start asks arrived()
// between its steps and ends without showing it. Once the window has closed,
// a signal is passed over, so the program ends as it was ending: its
// window's end, the application's wait for settings writes and abandoned
// workers. Only SIGKILL ends a program that hangs there.
//
// A signal the program was started with ignored (SIGHUP under nohup, SIGINT
// in a job a script put in the background) stays ignored. The system's
// handling of the others comes back with the object's end, unless it is to
// ignore them from then on (ignoredAfterwards()).
//
// One object in the process: made first in main(), before the application
// object, and kept until main() returns. GUI thread only.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

    // The signals taken as a close.
    static QList<int> signalNumbers();

    // False when no signal could be taken (no pipe); they then end the
    // process as before.
    bool isActive() const { return m_active; }
    // Whether one of the signals has come since the object was made.
    bool arrived() const;
    // The event loop hears the signals from now on; the application object
    // must exist. Until a window is given, a signal ends the boxes the start
    // waits on (as their Escape would: "this app is already running", a
    // question of the repair), so the start comes to its next step, asks
    // arrived() there and ends.
    void listen();
    // The window a signal closes from now on, from the event loop (listen()
    // included). A signal that came before closes it at once.
    void closes(QWidget *window);
    // The signals taken are ignored from the object's end on instead of
    // given back to the system: what the process still does after main()
    // returns (the libraries' own clean-ups) finishes too.
    void ignoredAfterwards() { m_ignoredAfterwards = true; }

signals:
    // A signal reached the event loop (before the window is closed).
    void received();

private:
    void onSignal();
    void endStartBoxes();

    QPointer<QWidget> m_window;
    bool m_windowGiven = false;
    // A child of the application object, which may end first.
    QPointer<QSocketNotifier> m_notifier;
    bool m_active = false;
    bool m_ignoredAfterwards = false;
    // What each signal taken did before.
    struct Previous
    {
        int number;
        struct sigaction action;
    };
    QList<Previous> m_previous;
};
