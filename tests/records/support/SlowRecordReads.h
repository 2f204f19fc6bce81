#pragma once

#include <QString>

#include <functional>

namespace recordstest {

// Makes every read of a record file's bytes, by the file layer or by a
// reader beside it, as slow as a disk giving `bytesPerSecond`, on whatever
// thread reads: the read sleeps its share after it is made. For as long as
// it lives; made and destroyed while nothing reads a record.
//
// It notes the thread of every read, so a test sees what would hold the
// window on a slow disk, whatever the machine's load: the reads the window's
// thread made (the thread that made this object) apart from the workers'.
class SlowRecordReads
{
public:
    explicit SlowRecordReads(qint64 bytesPerSecond);
    // Calls `onRead` after every read instead, on the reading thread: a
    // test holds reads there, or counts them.
    explicit SlowRecordReads(std::function<void()> onRead);
    ~SlowRecordReads();
    SlowRecordReads(const SlowRecordReads &) = delete;
    SlowRecordReads &operator=(const SlowRecordReads &) = delete;

    // The bytes read since it was made.
    static qint64 bytesRead();

    // Reads made since it was made, or since the moment `from` was taken
    // with reads(), on the window's thread and on any other.
    struct Tally
    {
        int windowReads = 0;
        qint64 windowBytes = 0;
        int workerReads = 0;
        qint64 workerBytes = 0;
        // For a failure's message.
        QString text() const;
    };
    static Tally tally(qsizetype from = 0);
    // How many reads were made since it was made.
    static qsizetype reads();
};

} // namespace recordstest
