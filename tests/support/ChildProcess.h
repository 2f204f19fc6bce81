#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QProcess;

namespace kavtest {

enum class ChildEnd { Completed, Killed, Failed };

// Runs `work` in a child process of this one, forked once the libraries'
// background work is done and no other thread runs, and waits for it:
// Killed when it ended by SIGKILL (a file step double ending it, as a kill
// at that moment would), Completed when `work` returned, Failed otherwise.
// The child leaves without the exit handlers, which are the parent's.
ChildEnd runInChild(const std::function<void()> &work);

// What a test says about a program it started that did not do what the test
// waited for, so that a failure on a busy machine can be understood from
// the test's output alone. The accounts are longer than the test framework
// lets a failure message be: the functions below print them whole on the
// test's error output and return a line for the failure message.
//
// The stacks of all the threads of process `pid` as they are at this moment,
// from gdb; or the line that says no stack was taken, and why.
QString threadStacks(qint64 pid);
// The last `count` lines of `text`.
QString lastLines(const QByteArray &text, int count = 40);
// How the program ended (its exit code, or the signal that ended it) and the
// last lines of its output and error output, which stay there for the test
// to read; `said` is what the test has read of its output already.
QString howItEnded(QProcess &program, const QByteArray &said = {});
// Whether the program ended by itself with exit code 0; when not, prints how
// it ended (howItEnded).
bool endedWithZero(QProcess &program, const QByteArray &said = {});
// Gives up on a program that is still running (it did not end, did not say
// what the test waits for): prints `why`, the stacks of its threads taken
// before anything else is done to it and the last lines of its output
// (`said` first), then kills it. Returns the line for the failure message.
QString giveUp(QProcess &program, const QString &why, const QByteArray &said = {});
// Waits up to `milliseconds` for the program to end. False when it did not:
// it has then been given up (giveUp), and `failure` holds the line.
bool waitForEnd(QProcess &program, int milliseconds, QString *failure, const QByteArray &said = {});

} // namespace kavtest
