#pragma once

#include <QtGlobal>

#include <functional>

namespace recordstest {

// Makes every read of a record file's bytes, by the file layer or by a
// reader beside it, as slow as a disk giving `bytesPerSecond`, on whatever
// thread reads: the read sleeps its share after it is made. For as long as
// it lives; made and destroyed while nothing reads a record.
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
};

} // namespace recordstest
