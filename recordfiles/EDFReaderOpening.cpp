/*
 * Runs EDFReader::open() on a worker and brings the result back through receive(), which keeps the
 * reader, or closes it when the opening was let go, and leads on to announce(). An opening stays
 * in s_pending until it is taken, let go or destroyed; one let go before its outcome came waits in
 * s_lettingGo. takeReader() and finishLetGo() both rely on receive() having run by the time
 * m_worker.finish() returns.
 */
#include "EDFReaderOpening.h"

#include "EDFReader.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <utility>

QList<EDFReaderOpening *> EDFReaderOpening::s_pending;
QList<EDFReaderOpening *> EDFReaderOpening::s_lettingGo;
std::function<void(const QString &)> EDFReaderOpening::s_beforeOpen;

struct EDFReaderOpening::Outcome
{
    std::unique_ptr<EDFReader> reader;
    QString errorText;
};

EDFReaderOpening::EDFReaderOpening(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    finishLetGo(path);
    s_pending.append(this);
    QThread *home = thread();
    // The worker's function holds copies of the path, the thread and the hook, so it touches no
    // member of this object.
    m_worker.start(
        this, QStringLiteral("Record opening"),
        [path, home, beforeOpen = s_beforeOpen](const BackgroundWork::Control &) {
            if (beforeOpen)
                beforeOpen(path);
            Outcome outcome;
            auto reader = std::make_unique<EDFReader>(path);
            if (reader->open()) {
                // Qt moves an object only from the thread it lives in, so the worker has to do
                // this before it hands the reader back.
                reader->moveToThread(home);
                outcome.reader = std::move(reader);
            } else {
                outcome.errorText = reader->errorText();
            }
            return outcome;
        },
        [this](Outcome outcome) { receive(std::move(outcome)); });
}

void EDFReaderOpening::receive(Outcome outcome)
{
    m_errorText = outcome.errorText;
    m_received = true;
    s_lettingGo.removeOne(this);
    if (!m_letGo)
        m_reader = outcome.reader.release();
    else if (outcome.reader)
        outcome.reader->close();
    // A take that could not wait for the event queue, or a new opening of a
    // path let go, got the outcome early; the receivers of opened() still
    // hear from the queue, never from inside another's take.
    if (m_taken || m_letGo)
        QMetaObject::invokeMethod(this, &EDFReaderOpening::announce, Qt::QueuedConnection);
    else
        announce();
}

void EDFReaderOpening::announce()
{
    m_done = true;
    emit opened();
}

EDFReaderOpening::~EDFReaderOpening()
{
    // The worker reads on to its end; a reader it opened nobody received is
    // destroyed by the stop.
    m_worker.stop();
    s_pending.removeOne(this);
    s_lettingGo.removeOne(this);
    // Set only when the reader arrived and is still here: takeReader() and letGo() both clear it.
    if (m_reader) {
        m_reader->close();
        delete m_reader;
    }
}

void EDFReaderOpening::abandon()
{
    // Must come before the connect below, which it would otherwise undo. The new parent keeps the
    // asker's destruction from deleting this object and waiting for the worker.
    disconnect(this, &EDFReaderOpening::opened, nullptr, nullptr);
    setParent(QCoreApplication::instance());
    if (m_done)
        deleteLater();
    else
        connect(this, &EDFReaderOpening::opened, this, &QObject::deleteLater);
}

void EDFReaderOpening::letGo()
{
    m_letGo = true;
    s_pending.removeOne(this);
    if (!m_received && !s_lettingGo.contains(this))
        s_lettingGo.append(this);
    if (m_reader) {
        m_reader->close();
        delete std::exchange(m_reader, nullptr);
    }
}

EDFReader *EDFReaderOpening::takeReader()
{
    if (m_taken || m_letGo)
        return nullptr;
    // Set before finish(), since receive() runs within that wait and reads m_taken to put off
    // opened().
    m_taken = true;
    s_pending.removeOne(this);
    m_worker.finish();
    EDFReader *reader = m_reader;
    m_reader = nullptr;
    return reader;
}

void EDFReaderOpening::finishLetGo(const QString &path)
{
    // Loops over a copy, because receive() takes the opening out of s_lettingGo during the wait.
    const QList<EDFReaderOpening *> lettingGo = s_lettingGo;
    for (EDFReaderOpening *opening : lettingGo) {
        if (opening->m_path == path && s_lettingGo.contains(opening))
            opening->m_worker.finish();
    }
}

void EDFReaderOpening::setBeforeOpen(std::function<void(const QString &)> hook)
{
    s_beforeOpen = std::move(hook);
}

QList<QString> EDFReaderOpening::pendingPaths()
{
    QList<QString> paths;
    for (const EDFReaderOpening *opening : std::as_const(s_pending))
        paths.append(opening->m_path);
    return paths;
}

EDFReaderOpening *EDFReaderOpening::pending(const QString &path)
{
    for (EDFReaderOpening *opening : std::as_const(s_pending)) {
        if (opening->m_path == path)
            return opening;
    }
    return nullptr;
}
