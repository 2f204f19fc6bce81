#include "EDFReaderOpening.h"

#include "EDFReader.h"

#include <QCoreApplication>
#include <QThread>

QList<EDFReaderOpening *> EDFReaderOpening::s_pending;

EDFReaderOpening::EDFReaderOpening(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    s_pending.append(this);
    QThread *home = thread();
    // The worker writes m_reader and m_errorText only; the destructor waits
    // for it, and the way back goes through this object's event queue.
    m_worker = QThread::create([this, home] {
        auto *reader = new EDFReader(m_path);
        if (reader->open()) {
            reader->moveToThread(home);
            m_reader = reader;
        } else {
            m_errorText = reader->errorText();
            delete reader;
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_done = true;
                emit opened();
            },
            Qt::QueuedConnection);
    });
    m_worker->setObjectName(QStringLiteral("Record opening"));
    m_worker->start();
}

EDFReaderOpening::~EDFReaderOpening()
{
    waitForWorker();
    s_pending.removeOne(this);
    if (m_reader) {
        m_reader->close();
        delete m_reader;
    }
}

void EDFReaderOpening::abandon()
{
    disconnect(this, &EDFReaderOpening::opened, nullptr, nullptr);
    setParent(QCoreApplication::instance());
    if (m_done)
        deleteLater();
    else
        connect(this, &EDFReaderOpening::opened, this, &QObject::deleteLater);
}

void EDFReaderOpening::waitForWorker()
{
    if (!m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}

EDFReader *EDFReaderOpening::takeReader()
{
    if (m_taken)
        return nullptr;
    waitForWorker();
    m_taken = true;
    s_pending.removeOne(this);
    EDFReader *reader = m_reader;
    m_reader = nullptr;
    return reader;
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
