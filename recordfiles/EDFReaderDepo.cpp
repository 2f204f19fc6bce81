/*
 * Keeps one table of readers by path and one of takes by owner, and decides for each take where
 * the reader comes from. reader() asks EDFReaderOpening for a pending opening first and passes
 * what it yields to adopt(); otherwise it reuses the path's reader or makes one. The last close()
 * removes the path from both tables before it destroys the reader.
 */
#include "EDFReaderDepo.h"

#include "EDFReader.h"
#include "EDFReaderOpening.h"

#include <algorithm>

EDFReaderDepo *EDFReaderDepo::_instance = nullptr;

EDFReaderDepo::EDFReaderDepo(QObject *parent) : QObject(parent) {}

EDFReaderDepo *EDFReaderDepo::Instance()
{
    if (!_instance)
        _instance = new EDFReaderDepo(nullptr);
    return _instance;
}

EDFReader *EDFReaderDepo::reader(const QString &path, const QString &owner)
{
    // The file layer refuses a second handle on a file a worker has open.
    if (EDFReaderOpening *opening = EDFReaderOpening::pending(path)) {
        if (EDFReader *opened = opening->takeReader())
            return adopt(path, owner, opened);
    }
    // The wait is needed only when the path has no reader, because a new one is about to be made
    // for it.
    if (!m_readers.value(path))
        EDFReaderOpening::finishLetGo(path);
    EDFReader *&reader = m_readers[path];
    if (!reader)
        reader = new EDFReader(path, nullptr);
    m_owners[path].append(owner);
    return reader;
}

EDFReader *EDFReaderDepo::adopt(const QString &path, const QString &owner, EDFReader *opened)
{
    EDFReader *&reader = m_readers[path];
    if (!reader) {
        reader = opened;
    } else if (reader != opened) {
        close(opened);
        delete opened;
    }
    m_owners[path].append(owner);
    return reader;
}

void EDFReaderDepo::close(const QString &path, const QString &owner)
{
    const auto found = m_readers.constFind(path);
    if (found == m_readers.constEnd())
        return;
    auto owners = m_owners.find(path);
    if (owners != m_owners.end()) {
        // Drops a single entry: with "prov" listed twice, the first hand-back leaves one and the
        // reader stays open.
        owners->removeOne(owner);
        if (!owners->isEmpty())
            return;
    }
    // The pointer is copied out first, since removing the path ends the iterator found.
    EDFReader *reader = found.value();
    m_readers.remove(path);
    m_owners.remove(path);
    close(reader);
    delete reader;
}

void EDFReaderDepo::closeEvery(const QString &path)
{
    // Nor may a worker's opening keep the file: its reader is closed as the
    // worker ends, without waiting for it here.
    if (EDFReaderOpening *opening = EDFReaderOpening::pending(path))
        opening->letGo();
    if (!m_readers.contains(path) || !m_owners.contains(path))
        return;
    // Works on a copy, because each close() shortens the stored list and the last one removes it.
    const QStringList owners = m_owners.value(path);
    for (const QString &owner : owners)
        close(path, owner);
}

void EDFReaderDepo::closeAll()
{
    for (EDFReader *reader : std::as_const(m_readers))
        close(reader);
}

QList<QString> EDFReaderDepo::openedFiles() const
{
    QList<QString> paths = m_readers.keys();
    for (const QString &path : EDFReaderOpening::pendingPaths()) {
        if (!paths.contains(path))
            paths.append(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void EDFReaderDepo::close(EDFReader *reader)
{
    if (reader)
        reader->close();
}
