#pragma once

#include <QList>
#include <QObject>
#include <QString>

class EDFReader;
class QThread;

// Opens a record's EDFReader on a worker thread of its own: the file layer
// reads every data record of an EDF+ file for its annotations when opening
// it, most of a second for a day-long record, which the GUI thread must not
// wait for. The reader, once open, moves to the thread that made this object
// and is given to EDFReaderDepo at the first take of its path (reader()):
// every user of the path, the one that asked for the opening or another that
// comes first, gets that one reader, as the file layer admits one handle per
// path. A take that comes before the worker is done waits for it.
//
// opened() says the worker is done, whether the file opened or not; the take
// that follows opens it again on its own thread when it did not, which says
// why. GUI thread only.
class EDFReaderOpening : public QObject
{
    Q_OBJECT
public:
    // Starts the worker at once.
    explicit EDFReaderOpening(const QString &path, QObject *parent = nullptr);
    // Waits for the worker; a reader nobody took is closed and destroyed.
    ~EDFReaderOpening() override;

    QString path() const { return m_path; }

    // Waits for the worker, then hands over the open reader (now of this
    // thread, to be owned by the taker), or null when it did not open or was
    // taken before.
    EDFReader *takeReader();

    // The opening of path whose reader was not taken yet; null when none.
    static EDFReaderOpening *pending(const QString &path);
    // The paths of those openings.
    static QList<QString> pendingPaths();

signals:
    // From the event loop once the worker is done.
    void opened();

private:
    void waitForWorker();

    QString m_path;
    QThread *m_worker = nullptr;
    // Written by the worker before it ends, read here after waiting for it.
    EDFReader *m_reader = nullptr;
    bool m_taken = false;

    static QList<EDFReaderOpening *> s_pending;
};
