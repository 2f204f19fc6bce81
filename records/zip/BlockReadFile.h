#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// A regular file read through a block of it kept in memory. The zip library
// reads the central directory a few bytes at a time, seeking before each
// entry; through a QFile every seek and most reads were a system call of
// their own, so listing an archive of a hundred thousand entries took
// seconds. Here a seek only moves the position, small reads are served from
// the block, and reads of a block or more go to the file directly.
//
// Read-only; opened only when the path is a regular file (RegularFile).
class BlockReadFile : public QIODevice
{
    Q_OBJECT
public:
    explicit BlockReadFile(const QString &path, QObject *parent = nullptr);
    ~BlockReadFile() override;

    // False with *error when the path is no regular file or cannot be read.
    bool open(QString *error);
    void close() override;
    // Only for reading; the same as open(&error).
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    qint64 readAt(char *data, qint64 size, qint64 offset);

    QFile *m_file; // a child, so it moves with this to another thread
    qint64 m_size = 0;
    QByteArray m_block;
    qint64 m_blockStart = -1;
};
