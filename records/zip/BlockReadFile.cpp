/*
 * Serves reads at arbitrary positions from one cached block of the file. QIODevice keeps the
 * position; readData turns it into an offset, refills the block through readAt when the offset
 * lies outside it, and copies from there. A block start of -1 means that no block is held.
 */
#include "BlockReadFile.h"

#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr qint64 kBlock = 1 << 20;

} // namespace

BlockReadFile::BlockReadFile(const QString &path, QObject *parent)
    : QIODevice(parent), m_file(new QFile(path, this))
{
}

BlockReadFile::~BlockReadFile()
{
    // The QFile is a child, deleted only after this body, so closing can still use it.
    close();
}

bool BlockReadFile::open(QString *error)
{
    if (!RegularFile::open(*m_file, QIODevice::ReadOnly, error))
        return false;
    m_size = m_file->size();
    m_blockStart = -1;
    // Positions are this object's own; a buffer in QIODevice would only copy
    // the block once more.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool BlockReadFile::open(OpenMode mode)
{
    QString error;
    // ReadWrite contains the WriteOnly bit, so it is refused too.
    return !(mode & QIODevice::WriteOnly) && open(&error);
}

void BlockReadFile::close()
{
    if (isOpen())
        QIODevice::close();
    m_file->close();
    m_block.clear();
    m_blockStart = -1;
}

qint64 BlockReadFile::readAt(char *data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        // pread takes its own offset and may return less than asked, hence the loop; zero means
        // the end of the file.
        const ssize_t got = ::pread(m_file->handle(), data + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

qint64 BlockReadFile::readData(char *data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 wanted = qMin(maxSize, qMax<qint64>(0, m_size - at));
    if (wanted >= kBlock)
        return readAt(data, wanted, at);
    qint64 done = 0;
    while (done < wanted) {
        const qint64 offset = at + done;
        if (m_blockStart < 0 || offset < m_blockStart || offset >= m_blockStart + m_block.size()) {
            m_block.resize(kBlock);
            // Blocks start at multiples of kBlock: offset 1500000 loads from 1048576, and copying
            // begins 451424 bytes into the block.
            const qint64 start = offset - offset % kBlock;
            const qint64 got = readAt(m_block.data(), kBlock, start);
            if (got < 0) {
                m_blockStart = -1;
                // Bytes already copied are handed over first; -1 is returned only when there are
                // none.
                return done > 0 ? done : -1;
            }
            // The last block is usually shorter, and its size marks where valid data ends.
            m_block.resize(got);
            m_blockStart = start;
            if (offset >= start + got)
                break; // the file is shorter than it was
        }
        const qint64 from = offset - m_blockStart;
        const qint64 count = qMin(wanted - done, m_block.size() - from);
        std::memcpy(data + done, m_block.constData() + from, size_t(count));
        done += count;
    }
    return done;
}

qint64 BlockReadFile::writeData(const char *, qint64)
{
    return -1;
}
