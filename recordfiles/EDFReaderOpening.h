#pragma once

#include "BackgroundWork.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class EDFReader;

// Opens a record's EDFReader on a worker thread of its own: the file layer
// reads every data record of an EDF+ file for its annotations when opening
// it, most of a second for a day-long record, which the GUI thread must not
// wait for. The reader, once open, moves to the thread that made this object
// and is given to EDFReaderDepo at the first take of its path (reader()):
// every user of the path, the one that asked for the opening or another that
// comes first, gets that one reader, as the file layer admits one handle per
// path. A take that comes before the worker is done waits for it.
//
// opened() says the worker is done, whether the file opened or not; when it
// did not, errorText() says why (a take opens it again on its own thread).
// An asker that stops waiting abandons the opening rather than deleting it,
// which would wait for the worker; a file about to be moved or removed is
// let go of the same way (letGo). GUI thread only.
class EDFReaderOpening : public QObject
{
    Q_OBJECT
public:
    // Starts the worker at once.
    explicit EDFReaderOpening(const QString &path, QObject *parent = nullptr);
    // Waits for the worker; a reader nobody took is closed and destroyed.
    ~EDFReaderOpening() override;

    QString path() const { return m_path; }
    // opened() was emitted.
    bool isDone() const { return m_done; }

    // Waits for the worker, then hands over the open reader (now of this
    // thread, to be owned by the taker), or null when it did not open or was
    // taken before.
    EDFReader *takeReader();

    // After opened(): why the worker could not open the file, as the reader
    // said it ("the file is shorter than its header ..."); empty when it
    // opened.
    QString errorText() const { return m_errorText; }
    // After opened(): the open reader, to be looked at while nobody has
    // taken it; null when the file did not open or it was taken.
    const EDFReader *openedReader() const { return m_reader; }

    // For an asker that no longer wants the reader: opened() reaches none of
    // its receivers any more, and the object deletes itself once the worker
    // is done (with the application at the latest), closing the reader
    // unless someone took it meanwhile. Returns at once.
    void abandon();
    // For a file about to be moved or removed: the reader is never handed
    // over, and is closed as soon as the worker is done, and the path is no
    // longer pending. opened() still comes. Returns at once; the file stays
    // open on the worker until then.
    void letGo();

    // The opening of path whose reader was not taken yet; null when none.
    static EDFReaderOpening *pending(const QString &path);
    // The paths of those openings.
    static QList<QString> pendingPaths();
    // Waits for the workers of openings of path that were let go and still
    // hold the file: the file layer refuses a second handle on it, so a new
    // opening of the same path (a record moved away and straight back) would
    // fail until they end.
    static void finishLetGo(const QString &path);

    // For tests: called on the worker, with the path, before each opening
    // made from now on reads the file, so that a test can hold it there.
    static void setBeforeOpen(std::function<void(const QString &path)> hook);

signals:
    // From the event loop once the worker is done.
    void opened();

private:
    // What the worker hands back: the open reader (moved to this thread), or
    // why the file did not open.
    struct Outcome;
    void receive(Outcome outcome);
    void announce();

    QString m_path;
    EDFReader *m_reader = nullptr;
    QString m_errorText;
    bool m_taken = false;
    bool m_letGo = false;
    bool m_received = false; // the worker's outcome arrived
    bool m_done = false; // opened() was emitted
    BackgroundWork m_worker;

    static QList<EDFReaderOpening *> s_pending;
    // Let go, the worker not yet done.
    static QList<EDFReaderOpening *> s_lettingGo;
    static std::function<void(const QString &)> s_beforeOpen;
};
