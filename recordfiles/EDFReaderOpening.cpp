#include "EDFReaderOpening.h"

#include "EDFReader.h"

#include <QCoreApplication>
#include <QThread>

QList<EDFReaderOpening *> EDFReaderOpening::s_pending;

EDFReaderOpening::EDFReaderOpening(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    s_pending.append(this);
    QThread *home = thread();
    // The worker writes m_reader and m_errorText only, which this thread
    // reads after waiting for it (takeReader, the destructor).
    m_worker.start(
        this, QStringLiteral("Record opening"),
        [this, home](const BackgroundWork::Control &) {
            auto *reader = new EDFReader(m_path);
            if (reader->open()) {
                reader->moveToThread(home);
                m_reader = reader;
            } else {
                m_errorText = reader->errorText();
                delete reader;
            }
        },
        [this] {
            m_done = true;
            emit opened();
        });
}

EDFReaderOpening::~EDFReaderOpening()
{
    m_worker.wait();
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

EDFReader *EDFReaderOpening::takeReader()
{
    if (m_taken)
        return nullptr;
    m_worker.wait();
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
