/*
 * Writes EDF+ and BDF+ files, and reads these and plain EDF and BDF, behind integer handles into
 * one shared table. When writing, setters fill a handle's block until the first samples emit the
 * header; then each full round of signals becomes one record in memory, which goes to disk whole
 * with its time keeping, waiting annotations and an updated record count. When reading, opening
 * checks the header and loads the annotations, and sample reads seek by record. Closing completes
 * a short record, places leftover annotations and, after a failed write, cuts the file back to
 * complete records.
 */
#include "EdfFileLayer.h"

#include "CpuFeatures.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace {

// The fixed header takes 256 bytes and so does the header of each signal: a file with 3 signals,
// annotation signals included, has a header of 4 x 256 = 1024 bytes.
constexpr long long kFixedHeaderBytes = 256;
// Bytes of each annotation signal in a record unless the writer asks for more:
// the record's time keeping and one annotation of the longest text fit.
constexpr int kAnnotationSignalBytes = 120;
// Both limits allow the same number of samples in a record: 10485760 / 2 bytes for EDF and
// 15728640 / 3 bytes for BDF are each 5242880.
constexpr long long kMaxEdfRecordBytes = 10485760;
constexpr long long kMaxBdfRecordBytes = 15728640;
// Paths are stored and compared cut to this length. The open functions and pathInUse() must use
// the same limit, or a long path would not be recognised as open.
constexpr std::size_t kMaxPathBytes = 1023;
constexpr std::size_t kQueuedTextBytes = 40;
// Used by the reading side: addAnnotation() enlarges the list of annotations found in a file by
// this many entries at a time.
constexpr int kQueueGrowth = 1000;
constexpr long long kMicrosecondsPerSecond = 1000000;
// Integer seconds beyond this would overflow 100 ns units in 64 bits.
constexpr int kMaxSecondsDigits = 11;

// Byte offsets of the fixed header.
constexpr int kVersionAt = 0;
// Each offset is the one before plus the width of the field there: 8 + 80 = 88, 88 + 80 = 168, and
// so on until 252 + 4 = 256, the end of the fixed header.
constexpr int kPatientAt = 8;
constexpr int kRecordingAt = 88;
constexpr int kStartDateAt = 168;
constexpr int kStartTimeAt = 176;
constexpr int kHeaderBytesAt = 184;
constexpr int kReservedAt = 192;
constexpr int kRecordCountAt = 236;
constexpr int kRecordDurationAt = 244;
constexpr int kSignalCountAt = 252;

// Widths of the signal header fields, in the order they follow each other.
constexpr int kLabelWidth = 16;
// The columns of one signal add up to its 256 header bytes: 16 + 80 + 8 + five number fields of 8
// + 80 + 32. A changed width would break the size check in edf_parse_header().
constexpr int kTransducerWidth = 80;
constexpr int kUnitWidth = 8;
constexpr int kNumberWidth = 8;
constexpr int kPrefilterWidth = 80;
constexpr int kSignalReservedWidth = 32;

// Sequential reads of whole records are preferred over a seek per record when
// the bytes skipped between two wanted spans are few; a seek and a small read
// cost about as much as copying this many bytes.
constexpr long long kReadThroughGap = 16384;
// 4 MiB. Reads that take whole records are cut into pieces of about this size, which also bounds
// the read buffer unless a single record is larger.
constexpr long long kChunkBytes = 4 << 20;
// The annotation scan reads only each record's annotation bytes from a file
// not in memory once this many bytes lie between two of them: a day of eight
// channels at 1000 Hz then costs a page of the disk per record instead of
// four. Below it the pages read are much the same either way.
constexpr long long kSpansOnlyGap = 8192;
// Pages of spans announced ahead of the scan, so a file not in memory is
// fetched many requests at a time rather than one page after another.
constexpr long long kSpansAhead = 4096;

// dateSubfield() writes from this table and parseDate() compares with it byte for byte, so a month
// in lower case is not recognised.
const char *const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// An annotation waiting to be written. Its text is a fixed array with one byte more than the
// longest text, for the closing NUL.
struct edf_queued_annotation
{
    long long onset;    // microseconds from the start of the file
    long long duration; // microseconds; below 0 when there is none
    char text[kQueuedTextBytes + 1];
};

// An annotation read from a file. Here onset and duration are in units of 100 ns, not in
// microseconds as in the queue for writing, and the onset is counted from the start of the first
// record. durationText keeps the first 15 characters of the duration as the file spells it.
struct StoredAnnotation
{
    long long onset;
    long long duration;
    std::string durationText;
    std::string text;
};

// One ordinary signal, used for writing and for reading. The limits come from the setters or from
// the parsed header; bitValue and offset are derived from them so that physical = (digital +
// offset) * bitValue.
struct SignalBlock
{
    std::string label;
    std::string transducer;
    std::string unit;
    std::string prefilter;
    double physicalMin = 0.0;
    double physicalMax = 0.0;
    int digitalMin = 0;
    int digitalMax = 0;
    int samplesPerRecord = 0;
    double bitValue = 0.0;
    double offset = 0.0;
    long long recordOffset = 0; // bytes from the start of a record (reading)
    long long position = 0;     // read position in samples
};

// The whole state of one open file. The destructor closes a stream that is still set, so code that
// closes the stream itself must also set file to null, or it would be closed twice.
struct edf_handle_block
{
    ~edf_handle_block()
    {
        if (file)
            std::fclose(file);
    }

    std::FILE *file = nullptr;
    std::string path;
    bool writing = false;
    bool bdf = false;
    bool plus = false;
    int signalCount = 0;
    int annotationSignalCount = 1;

    // Writing.
    std::string patientCode, patientName, patientExtra;
    // 0 means unknown and is written as 'X'.
    char sex = 0;
    std::string birthDate;
    int birthYear = 0, birthMonth = 0, birthDay = 0;
    std::string adminCode, technician, equipment, recordingExtra;
    // A year of 0 means that no start was set; edf_emit_header() then takes the current local
    // time.
    int startYear = 0, startMonth = 0, startDay = 0, startHour = 0, startMinute = 0,
        startSecond = 0;
    // Once this is set, settableBlock() refuses the handle. The sizes of the record and of the
    // header depend on the settings, so they must not change under records already in the file.
    bool headerWritten = false;
    bool writeFailed = false; // a write to the file failed: close() salvages what is complete
    long long recordUnits = EDF_TIME_UNITS_PER_SECOND; // duration of a data record, 100 ns
    long long recordsWritten = 0;
    // The signal that the next samples belong to. It returns to 0 when a record is complete, so
    // any other value means a half-filled record.
    int nextSignal = 0;
    // The record being written, whole: it reaches the file with one write
    // once its last signal is in, so the file holds only complete records.
    std::vector<unsigned char> recordBuffer;
    std::size_t recordFill = 0; // bytes of ordinary signals in recordBuffer
    std::vector<int> annotationUsed; // bytes taken in each annotation signal
    int annotationBytes = kAnnotationSignalBytes; // of each annotation signal in a record
    std::deque<edf_queued_annotation> queue;       // waiting for a record to carry them

    // Reading.
    long long headerBytes = 0;
    long long recordBytes = 0;
    long long records = 0;
    // In units of 100 ns, as recordUnits is on the writing side.
    long long recordDuration = 0;
    std::vector<long long> annotationOffsets; // in file order, 120 bytes or more each
    std::vector<int> annotationSizes;
    std::vector<StoredAnnotation> annotations;
    // Shared by the reads of this handle and enlarged on demand. Bytes handed to a callback are
    // valid until the next read overwrites them.
    std::vector<unsigned char> readBuffer;

    std::vector<SignalBlock> signals; // ordinary signals only

    int sampleBytes() const { return bdf ? 3 : 2; }
};

// The open files of the process; a handle is an index into slots. openCount is the number of taken
// slots and has to change together with them, under the lock.
struct edf_handle_table_t
{
    std::unique_ptr<edf_handle_block> slots[EDF_MAX_HANDLES];
    int openCount = 0;
    // Held while a slot is taken or given back, so that files can be opened
    // and closed on worker threads beside the GUI thread's files.
    std::recursive_mutex lock;
};

// KAVROLINTH_KILL_AT_RECORD=N in the environment ends the process, as a kill
// -9 would, right after the N-th record of a file reached the disk and before
// the header counts it: the test of the repair after an unclean exit stops a
// real program at that moment. Unset (always, outside that test) it costs one
// look at the environment per process.
void killAtTheNamedRecord(long long recordsOnDisk)
{
    // The environment is read once, but the count compared with it is per file, so the first file
    // that reaches record N ends the process.
    static const long long named = qEnvironmentVariableIntValue("KAVROLINTH_KILL_AT_RECORD");
    if (recordsOnDisk != named)
        return;
#ifdef SIGKILL
    std::raise(SIGKILL);
#endif
    // Reached where SIGKILL does not exist. 137 is 128 + 9, the status a shell reports for a
    // process ended by kill -9.
    std::_Exit(137);
}

edf_record_written_hook &recordWrittenHook()
{
    // The environment decides just the first value. The reference returned lets
    // edf_set_record_written_hook() replace it later, also with null.
    static edf_record_written_hook hook
        = qEnvironmentVariableIntValue("KAVROLINTH_KILL_AT_RECORD") > 0 ? killAtTheNamedRecord : nullptr;
    return hook;
}

std::atomic<edf_read_hook> &readHook()
{
    // Atomic because files are read without holding the table lock, so one thread may set the hook
    // while another is reading.
    static std::atomic<edf_read_hook> hook{nullptr};
    return hook;
}

// Bytes that were asked for and came: a failed read costs the test's pace nothing.
template <typename Count>
Count paced(Count bytes)
{
    // The count is passed through unchanged, so a read call can be wrapped where it stands and its
    // result compared as before.
    if (bytes > 0)
        edf_note_read(static_cast<long long>(bytes));
    return bytes;
}

edf_handle_table_t &edf_handle_table()
{
    // Built on first use, which C++ makes thread-safe, so the order in which other static objects
    // start does not matter.
    static edf_handle_table_t table;
    return table;
}

std::unique_lock<std::recursive_mutex> lockTable()
{
    // The table stays locked for as long as the returned object lives. A caller has to keep it in
    // a named variable; a temporary would unlock at the end of its statement.
    return std::unique_lock<std::recursive_mutex>(edf_handle_table().lock);
}

// ---- small helpers ----------------------------------------------------------

int seekTo(std::FILE *file, long long offset)
{
#ifdef _WIN32
    // A 64-bit seek is needed on Windows, where long has 32 bits and plain fseek() cannot go
    // beyond 2 GB.
    return _fseeki64(file, offset, SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

long long fileSize(std::FILE *file)
{
#ifdef _WIN32
    // Leaves the stream at the end of the file, so a caller must seek before its next read. A
    // failure is reported as -1.
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    return _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    return static_cast<long long>(ftello(file));
#endif
}

// A reason the program shows inside its warnings, in the interface language
// (the texts are marked in the context "EdfFileLayer"). The values go in
// together, so a header field holding "%2" stays as it stands.
std::string reason(const char *text)
{
    return QCoreApplication::translate("EdfFileLayer", text).toStdString();
}

template <typename... Values>
std::string reason(const char *text, const Values &...values)
{
    return QCoreApplication::translate("EdfFileLayer", text).arg(QString::fromStdString(values)...).toStdString();
}

// Opens path only when it names a regular file: a FIFO would block the
// open or the first read, a device never ends, and a folder opens and then
// fails every read. what names the kind of file met instead (empty when the
// path cannot be opened at all).
std::FILE *openRegularFile(const char *path, bool update, std::string *what)
{
    what->clear();
#ifdef _WIN32
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::u8path(path), error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *what = std::filesystem::is_directory(status) ? reason(QT_TRANSLATE_NOOP("EdfFileLayer", "a folder"))
                                                      : reason(QT_TRANSLATE_NOOP("EdfFileLayer", "a device or other special file"));
        return nullptr;
    }
    return std::fopen(path, update ? "r+b" : "rb");
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A folder opened for update fails right here with EISDIR; one opened for reading gets a
        // descriptor and is caught by the test of its mode below. In other failures what stays
        // empty and errno holds the cause for the caller.
        if (errno == EISDIR)
            *what = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "a folder"));
        return nullptr;
    }
    struct stat st {};
    // The kind is asked of the open descriptor and not of the path, so the file tested is the very
    // one that will be read, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *what = reason(S_ISDIR(st.st_mode)                          ? QT_TRANSLATE_NOOP("EdfFileLayer", "a folder")
                       : S_ISFIFO(st.st_mode)                       ? QT_TRANSLATE_NOOP("EdfFileLayer", "a FIFO")
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? QT_TRANSLATE_NOOP("EdfFileLayer", "a device")
                       : S_ISSOCK(st.st_mode)                       ? QT_TRANSLATE_NOOP("EdfFileLayer", "a socket")
                                                                    : QT_TRANSLATE_NOOP("EdfFileLayer", "not a regular file"));
        ::close(fd);
        return nullptr;
    }
    // O_NONBLOCK was wanted for the open alone. It is taken off before the descriptor becomes a
    // stream, so reads and writes run in the ordinary blocking mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return nullptr;
    }
    // From here on the stream owns the descriptor, and fclose() closes it; it is closed by hand
    // only when no stream came about.
    std::FILE *file = ::fdopen(fd, update ? "r+b" : "rb");
    if (!file)
        ::close(fd);
    return file;
#endif
}

bool isUtf8Continuation(unsigned char c)
{
    // Continuation bytes have the form 10xxxxxx, which is 0x80 to 0xBF.
    return (c & 0xC0) == 0x80;
}

// Largest length up to maxBytes that does not end inside a UTF-8 sequence.
// Bytes that do not form a sequence (8-bit text) are cut where they fall.
std::size_t utf8CutLength(const char *text, std::size_t length, std::size_t maxBytes)
{
    if (length <= maxBytes)
        return length;
    // Starts at the first byte that would be dropped, which exists because length is above
    // maxBytes, and walks back over at most three continuation bytes to the byte that should lead
    // the sequence.
    std::size_t lead = maxBytes;
    int continuations = 0;
    while (lead > 0 && continuations < 3
           && isUtf8Continuation(static_cast<unsigned char>(text[lead]))) {
        --lead;
        ++continuations;
    }
    const auto c = static_cast<unsigned char>(text[lead]);
    // The lead byte tells the length of its sequence: 110xxxxx starts two bytes, 1110xxxx three
    // and 11110xxx four. Anything else counts as a single byte.
    int sequence = 1;
    if ((c & 0xE0) == 0xC0)
        sequence = 2;
    else if ((c & 0xF0) == 0xE0)
        sequence = 3;
    else if ((c & 0xF8) == 0xF0)
        sequence = 4;
    // With lead still at maxBytes the cut falls just before a character begins, and a single byte
    // cannot be split, so the full length may be used.
    if (sequence == 1 || lead == maxBytes)
        return maxBytes;
    for (std::size_t i = lead + 1; i < lead + std::size_t(sequence) && i < length; ++i) {
        if (!isUtf8Continuation(static_cast<unsigned char>(text[i])))
            return maxBytes;
    }
    // "ab" and a euro sign are 5 bytes, 61 62 E2 82 AC. Cut to 4, the walk goes from AC over 82 to
    // E2 at index 2; 2 + 3 is above 4, so 2 is returned and the sign is dropped whole.
    return lead + std::size_t(sequence) > maxBytes ? lead : maxBytes;
}

std::string cutText(const char *text, std::size_t maxBytes)
{
    const std::size_t length = std::strlen(text);
    return std::string(text, utf8CutLength(text, length, maxBytes));
}

// A reason into a struct's text field, cut at a whole UTF-8 character.
void putReason(char *buffer, std::size_t size, const std::string &text)
{
    // One byte is kept back for the NUL, so size has to be at least 1.
    const std::size_t length = utf8CutLength(text.c_str(), text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

void edf_trim_spaces(std::string &text)
{
    // Just the space character is trimmed. Tabs and other control bytes stay in the text and
    // become points when it is folded for the header.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

// Replaces one byte of 8-bit text by one printable ASCII character, so a text keeps its length and
// the field widths worked out before still hold. Bytes without a case of their own, and 0x7F,
// become '.'. A UTF-8 character is folded byte by byte: C3 A9 gives 'A' and '.'.
char foldByte(unsigned char c)
{
    if (c < 32)
        return '.';
    if (c < 127)
        return static_cast<char>(c);
    switch (c) {
    case 0x80: case 0x8C: case 0xC6: case 0xC8: case 0xC9: case 0xCA: case 0xCB: return 'E';
    case 0x82: return ',';
    case 0x83: return 'F';
    case 0x84: case 0x93: case 0x94: return '"';
    case 0x86: case 0x87: return '+';
    case 0x88: return '^';
    case 0x8A: return 'S';
    case 0x8B: case 0xAB: return '<';
    case 0x8E: return 'Z';
    case 0x91: return '`';
    case 0x92: case 0xB4: return '\'';
    case 0x96: case 0x97: case 0xAF: return '-';
    case 0x98: return '~';
    case 0x9A: case 0xDF: return 's';
    case 0x9B: case 0xBB: return '>';
    case 0x9C: case 0xE6: case 0xE8: case 0xE9: case 0xEA: case 0xEB: return 'e';
    case 0x9E: return 'z';
    case 0x9F: case 0xDD: return 'Y';
    case 0xA1: return 'i';
    case 0xA6: return '|';
    case 0xB5: return 'u';
    case 0xBF: return '?';
    case 0xC7: return 'C';
    case 0xD0: return 'D';
    case 0xD1: return 'N';
    case 0xD7: return 'x';
    case 0xD8: return 'O';
    case 0xDE: case 0xFE: return 't';
    case 0xE7: return 'c';
    case 0xF0: return 'd';
    case 0xF1: return 'n';
    case 0xF7: return ':';
    case 0xF8: return '0';
    case 0xFD: case 0xFF: return 'y';
    default: break;
    }
    if (c >= 0xC0 && c <= 0xC5)
        return 'A';
    if (c >= 0xCC && c <= 0xCF)
        return 'I';
    if (c >= 0xD2 && c <= 0xD6)
        return 'O';
    if (c >= 0xD9 && c <= 0xDC)
        return 'U';
    if (c >= 0xE0 && c <= 0xE5)
        return 'a';
    if (c >= 0xEC && c <= 0xEF)
        return 'i';
    if (c >= 0xF2 && c <= 0xF6)
        return 'o';
    if (c >= 0xF9 && c <= 0xFC)
        return 'u';
    return '.';
}

// The header holds only bytes 32 to 126.
void edf_fold_latin1_to_ascii(char *bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = foldByte(static_cast<unsigned char>(bytes[i]));
}

std::string folded(std::string text)
{
    edf_fold_latin1_to_ascii(text.data(), text.size());
    return text;
}

// Physical limits: integer part, then up to nine fraction digits without
// trailing zeros, cut to the field.
std::string formatPhysical(double value)
{
    const bool negative = value < 0.0;
    double integral = std::floor(std::fabs(value));
    long long fraction = std::llround((std::fabs(value) - integral) * 1e9);
    // Rounding to nine digits can reach a whole unit: 2.9999999999 gives a fraction of 1000000000,
    // which is carried over, so the text is "3".
    if (fraction >= 1000000000LL) {
        integral += 1.0;
        fraction -= 1000000000LL;
    }
    // The largest double has 309 digits before the point, which fit here; the cut to the field
    // width comes later.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", integral);
    std::string text;
    // A negative value that rounds to nothing is written as "0" and not as "-0".
    if (negative && (integral > 0.0 || fraction > 0))
        text += '-';
    text += digits;
    if (fraction > 0) {
        char fractionText[24];
        // The leading zeros belong to the value: 0.05 gives the fraction 50000000, printed as
        // "050000000", and without its trailing zeros the text is "0.05".
        std::snprintf(fractionText, sizeof fractionText, "%09lld", fraction);
        std::string f = fractionText;
        f.erase(f.find_last_not_of('0') + 1);
        text += '.';
        text += f;
    }
    // The field has 8 characters, so "-3276.8125" is cut to "-3276.81".
    if (text.size() > kNumberWidth)
        text.resize(kNumberWidth);
    // The cut can fall right behind the point: "1234567.5" becomes "1234567." and then "1234567".
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Seconds in microseconds as decimal text: whole seconds, and a point with
// exactly six digits when there is a fraction.
std::string formatMicroseconds(long long micros)
{
    char text[48];
    // 1500000 gives "1.500000" and 2000000 gives "2". The values have to be 0 or more:
    // edf_queue_annotation() refuses negative onsets, and annotationTal() leaves negative
    // durations out.
    const long long seconds = micros / kMicrosecondsPerSecond;
    const long long fraction = micros % kMicrosecondsPerSecond;
    if (fraction != 0)
        std::snprintf(text, sizeof text, "%lld.%06lld", seconds, fraction);
    else
        std::snprintf(text, sizeof text, "%lld", seconds);
    return text;
}

// Seconds given in units of 100 ns as the shortest decimal text: "2", "0.3".
std::string formatTimeUnits(long long seconds, long long fraction)
{
    char text[48];
    if (fraction == 0) {
        std::snprintf(text, sizeof text, "%lld", seconds);
        return text;
    }
    // Seven digits are exactly the 100 ns places: a fraction of 3000000 prints as "0.3000000" and
    // is shortened to "0.3". The fraction is not 0 here, so the trimming stops behind the point.
    std::snprintf(text, sizeof text, "%lld.%07lld", seconds, fraction);
    std::string t = text;
    t.erase(t.find_last_not_of('0') + 1);
    return t;
}

std::string formatTimeUnits(long long units)
{
    return formatTimeUnits(units / EDF_TIME_UNITS_PER_SECOND, units % EDF_TIME_UNITS_PER_SECOND);
}

// Null for a number outside the table and for a free slot. The table is not locked here, so a
// handle must not be closed on one thread while another still works with it.
edf_handle_block *blockFor(int handle)
{
    if (handle < 0 || handle >= EDF_MAX_HANDLES)
        return nullptr;
    return edf_handle_table().slots[handle].get();
}

edf_handle_block *writingBlock(int handle)
{
    edf_handle_block *block = blockFor(handle);
    return block && block->writing ? block : nullptr;
}

// Keeps the two directions apart: a read function given a handle opened for writing gets null and
// fails, and writingBlock() does the same the other way round.
edf_handle_block *readingBlock(int handle)
{
    edf_handle_block *block = blockFor(handle);
    return block && !block->writing ? block : nullptr;
}

// A block whose header fields may still change.
edf_handle_block *settableBlock(int handle)
{
    edf_handle_block *block = writingBlock(handle);
    return block && !block->headerWritten ? block : nullptr;
}

// Null unless the handle is open for writing, its header is not yet written and the signal exists.
// Annotation signals are not in the list and cannot be reached by a number.
SignalBlock *settableSignal(int handle, int signal)
{
    edf_handle_block *block = settableBlock(handle);
    if (!block || signal < 0 || signal >= block->signalCount)
        return nullptr;
    return &block->signals[std::size_t(signal)];
}

bool pathInUse(const char *path)
{
    // Paths are compared as text, cut as the open functions store them. The caller must hold the
    // table lock until it has taken its slot, or two threads could both find the path free.
    const std::string wanted(path, std::min(std::strlen(path), kMaxPathBytes));
    for (const auto &slot : edf_handle_table().slots) {
        if (slot && slot->path == wanted)
            return true;
    }
    return false;
}

int freeSlot()
{
    auto &table = edf_handle_table();
    // The lowest free slot is taken, so the number of a closed handle is soon used again, and an
    // old handle kept by a caller may then name another file.
    for (int i = 0; i < EDF_MAX_HANDLES; ++i) {
        if (!table.slots[i])
            return i;
    }
    return -1;
}

void releaseSlot(int handle)
{
    auto &table = edf_handle_table();
    // Destroys the block, and with it closes a stream that is still open. References into the
    // block are dead after this, and the call must be made once per taken slot, under the lock, or
    // openCount no longer fits the table.
    table.slots[handle].reset();
    --table.openCount;
}

// Stores one of the file's text fields; the member pointer tells which. The text is cut to 80
// bytes before it is trimmed, so leading spaces count towards the 80. It is kept as given and
// folded to ASCII when the header is built.
int setText(int handle, std::string edf_handle_block::*field, const char *text)
{
    edf_handle_block *block = settableBlock(handle);
    if (!block || !text)
        return EDF_ERROR;
    std::string value = cutText(text, 80);
    edf_trim_spaces(value);
    block->*field = std::move(value);
    return 0;
}

// The same for a text of one signal. width is the width of the header column, so the stored text
// fits its field, and a UTF-8 character at the limit is dropped whole.
int setSignalText(int handle, int signal, std::string SignalBlock::*field, const char *text,
                  std::size_t width)
{
    SignalBlock *block = settableSignal(handle, signal);
    if (!block || !text)
        return EDF_ERROR;
    std::string value = cutText(text, width);
    edf_trim_spaces(value);
    block->*field = std::move(value);
    return 0;
}

// ---- writing ----------------------------------------------------------------

class HeaderBuilder
{
public:
    // The buffer begins as all spaces, so the padding that the header fields need is there before
    // anything is put in.
    explicit HeaderBuilder(std::size_t size) : m_bytes(size, ' ') {}

    void put(std::size_t at, const std::string &text, std::size_t width)
    {
        // A text longer than its field is cut, so it cannot run into the next field. The caller
        // sees to it that the field lies inside the buffer.
        std::memcpy(m_bytes.data() + at, text.data(), std::min(text.size(), width));
    }
    std::vector<char> &bytes() { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

// Day 2, month 8 and year 1951 give "02-AUG-1951". The month indexes the table and must be 1 to
// 12.
std::string dateSubfield(int day, int month, int year)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d", day, kMonths[month - 1], year);
    return text;
}

// Takes up to budget bytes of a text (whole UTF-8 characters), folded, with
// spaces made underscores when it is a single subfield.
std::string subfieldText(const std::string &text, int budget, bool keepSpaces)
{
    // The cut comes before the folding, while UTF-8 sequences can still be recognised; folding
    // keeps the length, so the result stays within the budget. A negative budget counts as 0.
    std::string part = text.substr(0, utf8CutLength(text.c_str(), text.size(),
                                                    std::size_t(std::max(budget, 0))));
    part = folded(part);
    // Subfields are separated by spaces, so a space inside one would shift those after it.
    // copySubfield() turns the underscores back when the file is read.
    if (!keepSpaces)
        std::replace(part.begin(), part.end(), ' ', '_');
    return part;
}

std::string patientField(const edf_handle_block &b)
{
    // The budget is what the free texts may share of the 80 bytes. A birth date takes 11
    // characters where an 'X' takes 1, so 10 fewer remain: 62 instead of 72.
    int budget = b.birthDate.empty() ? 72 : 62;
    std::string field;
    if (!b.patientCode.empty()) {
        field += subfieldText(b.patientCode, budget, false);
        field += ' ';
        // The whole length of the code is charged even when it was cut. A code of 70 bytes with a
        // birth date leaves 0, and the name is then written as 'X'.
        budget = std::max(0, budget - int(b.patientCode.size()));
    } else {
        field += "X ";
    }
    field += b.sex ? b.sex : 'X';
    field += ' ';
    field += b.birthDate.empty() ? std::string("X") : dateSubfield(b.birthDay, b.birthMonth, b.birthYear);
    field += ' ';
    if (!b.patientName.empty() && budget > 0) {
        field += subfieldText(b.patientName, budget, false);
        budget -= int(b.patientName.size());
    } else {
        field += 'X';
    }
    // The separating space is charged too, so the additional text gets just what is left.
    if (budget > 0) {
        field += ' ';
        --budget;
    }
    if (!b.patientExtra.empty() && budget > 0)
        field += subfieldText(b.patientExtra, budget, true);
    return field;
}

std::string recordingField(const edf_handle_block &b)
{
    // The admin code must leave room for the technician and equipment
    // subfields and their separating spaces, or the field could not be parsed.
    constexpr int kBudget = 42;
    constexpr int kAdminCodeRoom = kBudget - 2;
    // An admin code of 40 bytes leaves 2, which pay for the two separating spaces. Technician and
    // equipment are then written as 'X', which is not charged.
    int budget = kBudget;
    std::string field = "Startdate " + dateSubfield(b.startDay, b.startMonth, b.startYear) + ' ';
    if (!b.adminCode.empty()) {
        field += subfieldText(b.adminCode, kAdminCodeRoom, false);
        budget -= int(std::min(b.adminCode.size(), std::size_t(kAdminCodeRoom)));
    } else {
        // A missing subfield has to be written as 'X'. Left out, it would make two spaces follow
        // each other, which parseRecordingSubfields() refuses.
        field += 'X';
    }
    if (budget > 0) {
        field += ' ';
        --budget;
    }
    // The technician leaves room for the space and the equipment subfield.
    if (!b.technician.empty() && budget > 2) {
        const std::string technician = subfieldText(b.technician, budget - 2, false);
        field += technician;
        budget -= int(technician.size());
    } else {
        field += 'X';
    }
    if (budget > 0) {
        field += ' ';
        --budget;
    }
    if (!b.equipment.empty() && budget > 0) {
        field += subfieldText(b.equipment, budget, false);
        budget -= int(b.equipment.size());
    } else {
        field += 'X';
    }
    if (budget > 0) {
        field += ' ';
        --budget;
    }
    // The additional text comes last, so its spaces may stay: the reader takes the rest of the
    // field as one text.
    if (!b.recordingExtra.empty() && budget > 0)
        field += subfieldText(b.recordingExtra, budget, true);
    return field;
}

std::string integerText(long long value)
{
    char text[32];
    // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Checks the settings, sizes the record buffer, derives each signal's scale and writes the header
// at the start of the file. The settings are checked before anything is written and headerWritten
// is set last, so after a refusal the caller can correct the settings and try again.
int edf_emit_header(edf_handle_block &b)
{
    if (b.signalCount < 0)
        return EDF_ERR_NEGATIVE_SIGNALS;
    // The annotation signals count too: a header with more than 640 signals
    // would not be readable.
    const int totalSignals = b.signalCount + b.annotationSignalCount;
    if (b.signalCount > EDF_MAX_SIGNALS || totalSignals > EDF_MAX_SIGNALS)
        return EDF_ERR_TOO_MANY_SIGNALS;
    // Summed in 64 bits: the samples per record may be any positive int, and multiplied by 2 or 3
    // bytes they can pass 32 bits before the limit is checked.
    long long recordBytes = static_cast<long long>(b.annotationBytes) * b.annotationSignalCount;
    for (const SignalBlock &s : b.signals) {
        if (s.samplesPerRecord < 1)
            return EDF_ERR_SAMPLES_PER_RECORD;
        // Equal digital limits would make the division for bitValue below a division by zero.
        if (s.digitalMax == s.digitalMin)
            return EDF_ERR_DIGITAL_EQUAL;
        if (s.digitalMax < s.digitalMin)
            return EDF_ERR_DIGITAL_ORDER;
        // The physical maximum may lie below the minimum, which turns the signal over. Equal
        // limits would give a bitValue of 0, by which the offset is then divided.
        if (s.physicalMax == s.physicalMin)
            return EDF_ERR_PHYSICAL_EQUAL;
        recordBytes += static_cast<long long>(s.samplesPerRecord) * b.sampleBytes();
    }
    if (recordBytes > (b.bdf ? kMaxBdfRecordBytes : kMaxEdfRecordBytes))
        return EDF_ERR_RECORD_TOO_LARGE;
    try {
        // Sized once for a whole record. The code that fills it works by offsets without further
        // checks, which holds because the settings can no longer change after the header.
        b.recordBuffer.assign(std::size_t(recordBytes), 0);
        b.annotationUsed.assign(std::size_t(b.annotationSignalCount), 0);
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    b.recordFill = 0;

    for (SignalBlock &s : b.signals) {
        // Physical 0 to 10 over digital -100 to 100 gives a step of 10 / 200 = 0.05 and an offset
        // of 10 / 0.05 - 100 = 100. Code -100 then stands for (-100 + 100) * 0.05 = 0 and code 100
        // for 10.
        s.bitValue = (s.physicalMax - s.physicalMin) / (s.digitalMax - s.digitalMin);
        s.offset = s.physicalMax / s.bitValue - s.digitalMax;
    }
    // edf_set_start_date_time() takes years from 1985 on, so 0 can only mean that it was not
    // called.
    if (b.startYear == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        b.startYear = local.tm_year + 1900;
        b.startMonth = local.tm_mon + 1;
        b.startDay = local.tm_mday;
        b.startHour = local.tm_hour;
        b.startMinute = local.tm_min;
        // A leap second may be given as 60, which edf_parse_header() would refuse in the start
        // time; it is stored as 0.
        b.startSecond = local.tm_sec % 60;
    }

    const std::size_t headerBytes = std::size_t(kFixedHeaderBytes) * std::size_t(totalSignals + 1);
    HeaderBuilder h(headerBytes);
    // The literal is in two parts because B is a hexadecimal digit: written together, "\xffB"
    // would be read as one escape.
    h.put(kVersionAt, b.bdf ? std::string("\xff" "BIOSEMI") : std::string("0"), 8);
    h.put(kPatientAt, patientField(b), 80);
    h.put(kRecordingAt, recordingField(b), 80);
    char text[64];
    std::snprintf(text, sizeof text, "%02u.%02u.%02u", unsigned(b.startDay), unsigned(b.startMonth),
                  unsigned(b.startYear % 100));
    h.put(kStartDateAt, text, 8);
    std::snprintf(text, sizeof text, "%02u.%02u.%02u", unsigned(b.startHour), unsigned(b.startMinute),
                  unsigned(b.startSecond));
    h.put(kStartTimeAt, text, 8);
    h.put(kHeaderBytesAt, integerText(static_cast<long long>(headerBytes)), 8);
    h.put(kReservedAt, b.bdf ? "BDF+C" : "EDF+C", 44);
    // -1 stands for an unknown number of records until writeRecordCount() puts in the real one
    // after the first record.
    h.put(kRecordCountAt, "-1", 8);
    h.put(kRecordDurationAt, formatTimeUnits(b.recordUnits), 8);
    h.put(kSignalCountAt, integerText(totalSignals), 4);

    const std::string annotationLabel = b.bdf ? "BDF Annotations" : "EDF Annotations";
    const std::string annotationDigitalMin = b.bdf ? "-8388608" : "-32768";
    const std::string annotationDigitalMax = b.bdf ? "8388607" : "32767";
    // The header counts samples, not bytes: the default 120 bytes are 60 samples in EDF and 40 in
    // BDF.
    const std::string annotationSamples = integerText(b.annotationBytes / b.sampleBytes());
    std::size_t at = kFixedHeaderBytes;
    // The header keeps the signals' fields by column: the labels of all signals, then all
    // transducers, and so on. Each call writes one column, the ordinary signals first and the
    // annotation signals after them, and moves at along, so the order of the calls below is the
    // layout of the file.
    auto column = [&](int width, auto ordinary, const std::string &annotation) {
        for (const SignalBlock &s : b.signals) {
            h.put(at, ordinary(s), std::size_t(width));
            at += std::size_t(width);
        }
        for (int i = 0; i < b.annotationSignalCount; ++i) {
            h.put(at, annotation, std::size_t(width));
            at += std::size_t(width);
        }
    };
    column(kLabelWidth, [](const SignalBlock &s) { return folded(s.label); }, annotationLabel);
    column(kTransducerWidth, [](const SignalBlock &s) { return folded(s.transducer); }, "");
    column(kUnitWidth, [](const SignalBlock &s) { return folded(s.unit); }, "");
    // Annotation signals have no physical values, but edf_parse_header() refuses equal limits for
    // them as well, so they get -1 and 1.
    column(kNumberWidth, [](const SignalBlock &s) { return formatPhysical(s.physicalMin); }, "-1");
    column(kNumberWidth, [](const SignalBlock &s) { return formatPhysical(s.physicalMax); }, "1");
    column(kNumberWidth, [](const SignalBlock &s) { return integerText(s.digitalMin); },
           annotationDigitalMin);
    column(kNumberWidth, [](const SignalBlock &s) { return integerText(s.digitalMax); },
           annotationDigitalMax);
    column(kPrefilterWidth, [](const SignalBlock &s) { return folded(s.prefilter); }, "");
    column(kNumberWidth, [](const SignalBlock &s) { return integerText(s.samplesPerRecord); },
           annotationSamples);
    column(kSignalReservedWidth, [](const SignalBlock &) { return std::string(); }, "");

    // Going back to the start lets a header whose write failed be written again from its first
    // byte.
    std::rewind(b.file);
    if (std::fwrite(h.bytes().data(), 1, headerBytes, b.file) != headerBytes)
        return EDF_ERROR;
    b.headerWritten = true;
    return 0;
}

// The onset of a data record as the time-keeping TAL states it. Worked out
// in whole seconds and the rest apart, so long files of long records cannot
// overflow.
std::string recordOnsetText(const edf_handle_block &b, long long record)
{
    // With records of 0.25 s, record 6 has no whole seconds and 6 x 2500000 = 15000000 units of
    // the rest, which split into 1 s and 5000000 units: "1.5".
    const long long wholeSeconds = b.recordUnits / EDF_TIME_UNITS_PER_SECOND;
    const long long partUnits = record * (b.recordUnits % EDF_TIME_UNITS_PER_SECOND);
    return formatTimeUnits(record * wholeSeconds + partUnits / EDF_TIME_UNITS_PER_SECOND,
                           partUnits % EDF_TIME_UNITS_PER_SECOND);
}

long long ordinaryRecordBytes(const edf_handle_block &b)
{
    // In files written here the ordinary signals come first, so this sum is also the place in a
    // record where the annotation signals begin.
    long long bytes = 0;
    for (const SignalBlock &s : b.signals)
        bytes += static_cast<long long>(s.samplesPerRecord) * b.sampleBytes();
    return bytes;
}

long long annotationRecordBytes(const edf_handle_block &b)
{
    return static_cast<long long>(b.annotationBytes) * b.annotationSignalCount;
}

long long writtenHeaderBytes(const edf_handle_block &b)
{
    return kFixedHeaderBytes * (b.signalCount + b.annotationSignalCount + 1);
}

// Where the annotation signals of a record begin in the file.
long long annotationsAt(const edf_handle_block &b, long long record)
{
    return writtenHeaderBytes(b) + record * (ordinaryRecordBytes(b) + annotationRecordBytes(b))
           + ordinaryRecordBytes(b);
}

// One annotation as a time-stamped annotation list, with the NUL that ends it.
std::string annotationTal(const edf_queued_annotation &a)
{
    // Onset 1500000 without a duration and the text "Blink" give "+1.500000", the byte 0x14,
    // "Blink", 0x14 and NUL, 17 bytes in all. A duration of 0 is written; a negative one is left
    // out together with its 0x15.
    std::string tal = '+' + formatMicroseconds(a.onset);
    if (a.duration >= 0)
        tal += '\x15' + formatMicroseconds(a.duration);
    tal += '\x14';
    tal += a.text;
    tal += '\x14';
    tal += '\0';
    return tal;
}

// Bytes in use at the start of one annotation signal: its lists end with a
// NUL each, and a NUL where the next list would begin ends them all.
int usedAnnotationBytes(const char *signal, int size)
{
    int used = 0;
    while (used < size && signal[used] != 0) {
        // Jumps from list to list: a signal holding "+0", 0x14, 0x14, NUL and then zeros has 5
        // bytes in use, because the byte at 5 is 0 where another list would begin.
        const void *end = std::memchr(signal + used, 0, std::size_t(size - used));
        // A list without its NUL counts as filling the signal, so nothing is put behind it.
        if (!end)
            return size;
        used = int(static_cast<const char *>(end) - signal) + 1;
    }
    return used;
}

// Moves waiting annotations, in the order they came, into the free room of
// a record's annotation signals (used[i] bytes taken in signal i), each list
// wholly inside one signal. The first that does not fit waits with all after
// it, so the order on disk follows the order of the calls. Returns how many moved.
std::size_t placeWaitingAnnotations(edf_handle_block &b, char *signals, std::vector<int> &used)
{
    std::size_t placed = 0;
    std::size_t signal = 0;
    while (placed < b.queue.size() && signal < used.size()) {
        const std::string tal = annotationTal(b.queue[placed]);
        // A list may fill a signal up to its last byte, since it brings along the NUL that the
        // reader demands there.
        if (used[signal] + static_cast<long long>(tal.size()) > b.annotationBytes) {
            // The same annotation is tried in the next signal. The search does not return to an
            // earlier signal, even if a shorter text would fit there, because that would change
            // the order.
            ++signal;
            continue;
        }
        std::memcpy(signals + signal * std::size_t(b.annotationBytes) + std::size_t(used[signal]),
                    tal.data(), tal.size());
        used[signal] += int(tal.size());
        ++placed;
    }
    return placed;
}

// The header's record count. Written after every record, so that a file
// whose writer dies (a crash, a kill) still declares the records it holds;
// 100,000,000 records and more do not fit the field and stay "unknown".
bool writeRecordCount(edf_handle_block &b)
{
    std::string count = b.recordsWritten < 100000000 ? integerText(b.recordsWritten) : "-1";
    // Spaces fill the rest of the field, so no character of an earlier value is left standing
    // behind a shorter one.
    count.resize(kNumberWidth, ' ');
    // The stream stays where the next record goes: the count is written
    // beside it (the stream's buffer is empty after each record's flush).
#ifdef _WIN32
    const long long end = _ftelli64(b.file);
    // Without a positioned write the stream itself has to move, so it is put back to where it
    // stood; otherwise the next record would land behind the count, inside the header.
    return end >= 0 && seekTo(b.file, kRecordCountAt) == 0
           && std::fwrite(count.data(), 1, count.size(), b.file) == count.size()
           && seekTo(b.file, end) == 0 && std::fflush(b.file) == 0;
#else
    // pwrite() does not move the descriptor's offset, so the next record still goes to the end of
    // the file.
    return pwrite(fileno(b.file), count.data(), count.size(), kRecordCountAt)
           == static_cast<ssize_t>(count.size());
#endif
}

// Ends a record whose ordinary signals are in the record buffer: its
// annotation signals carry the time keeping and as many waiting annotations
// as fit, so every annotation is on disk with the first record written after
// it was queued. The record goes out with one write and its count right
// after, so the file a killed writer leaves declares its complete records
// (all but the last when the kill fell between the two writes).
int edf_emit_annotation_signals(edf_handle_block &b)
{
    // Reset before the write, so whatever its outcome the next samples start at the beginning of
    // the buffer.
    b.recordFill = 0;
    char *annotations = reinterpret_cast<char *>(b.recordBuffer.data()) + ordinaryRecordBytes(b);
    // The buffer still holds the annotations of the record before. Zeros also mark the unused rest
    // of each signal as empty for the reader.
    std::memset(annotations, 0, std::size_t(annotationRecordBytes(b)));
    std::fill(b.annotationUsed.begin(), b.annotationUsed.end(), 0);
    // The length is given explicitly because the text ends with a NUL that has to be stored. For
    // record 3 of one-second records the list is "+3", 0x14, 0x14, NUL.
    const std::string timekeeping = '+' + recordOnsetText(b, b.recordsWritten) + std::string("\x14\x14\0", 3);
    std::memcpy(annotations, timekeeping.data(), timekeeping.size());
    b.annotationUsed[0] = int(timekeeping.size());
    const std::size_t placed = placeWaitingAnnotations(b, annotations, b.annotationUsed);
    if (std::fwrite(b.recordBuffer.data(), 1, b.recordBuffer.size(), b.file) != b.recordBuffer.size()
        || std::fflush(b.file) != 0)
        return EDF_ERROR;
    // Only a record that reached the file takes its annotations along.
    b.queue.erase(b.queue.begin(), b.queue.begin() + std::ptrdiff_t(placed));
    // Counted after the record was flushed. When the write fails, neither the count nor the queue
    // changes, so the annotations can still be placed elsewhere when the file closes.
    ++b.recordsWritten;
    // Called between the record and its count, when the file holds one record more than its header
    // says.
    if (recordWrittenHook())
        recordWrittenHook()(b.recordsWritten);
    return writeRecordCount(b) ? 0 : EDF_ERROR;
}

// The digital code of a physical value: scaled, clipped to the digital range
// and truncated toward zero; not-a-number is stored as 0. Free of branches,
// so that the loops over a record's samples take several at a time.
KAV_INLINE_BODY int toDigital(double value, double bitValue, double offset, double digitalMin,
                              double digitalMax)
{
    // Not-a-number is the one value that differs from itself, so this turns it into 0.0 and leaves
    // all others alone.
    value = value == value ? value : 0.0;
    double digital = value / bitValue - offset;
    // Clipped before the conversion, because turning a double that no int can hold into an int is
    // undefined. With a step of 0.5 and no offset, 7.3 gives 14.6 and is stored as 14, and -7.3 as
    // -14.
    digital = digital >= digitalMax ? digitalMax : digital;
    digital = digital <= digitalMin ? digitalMin : digital;
    return static_cast<int>(digital);
}

// One signal's samples of a record (zeros without samples) as little-endian
// codes of `width` bytes each.
KAV_INLINE_BODY void storeSamplesBody(const SignalBlock &s, const double *samples, int width,
                                      unsigned char *out)
{
    // The codes pass through a small array, so scaling and splitting into bytes are separate,
    // simple loops. 600 samples are handled as 256, 256 and 88.
    constexpr int kChunk = 256;
    int codes[kChunk];
    const double digitalMin = s.digitalMin;
    const double digitalMax = s.digitalMax;
    for (int first = 0; first < s.samplesPerRecord; first += kChunk) {
        const int n = std::min(kChunk, s.samplesPerRecord - first);
        if (samples) {
            const double *from = samples + first;
            for (int i = 0; i < n; ++i)
                codes[i] = toDigital(from[i], s.bitValue, s.offset, digitalMin, digitalMax);
        } else {
            // Missing samples get the code of physical 0, which need not be digital 0. For a
            // signal whose range runs from 10 to 20 it is clipped to the digital minimum.
            std::fill_n(codes, n, toDigital(0.0, s.bitValue, s.offset, digitalMin, digitalMax));
        }
        if (width == 3) {
            for (int i = 0; i < n; ++i) {
                // Lowest byte first. Negative codes come out in two's complement: -2 becomes FE FF
                // FF.
                out[3 * i] = static_cast<unsigned char>(codes[i] & 0xFF);
                out[3 * i + 1] = static_cast<unsigned char>((codes[i] >> 8) & 0xFF);
                out[3 * i + 2] = static_cast<unsigned char>((codes[i] >> 16) & 0xFF);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                out[2 * i] = static_cast<unsigned char>(codes[i] & 0xFF);
                out[2 * i + 1] = static_cast<unsigned char>((codes[i] >> 8) & 0xFF);
            }
        }
        out += std::size_t(n) * std::size_t(width);
    }
}

void storeSamples(const SignalBlock &s, const double *samples, int width, unsigned char *out)
{
    storeSamplesBody(s, samples, width, out);
}

// The division dominates; AVX divides four values at a time.
KAV_TARGET_AVX void storeSamplesAvx(const SignalBlock &s, const double *samples, int width,
                                    unsigned char *out)
{
    // The same body in a version that may use AVX instructions. It must be called only where
    // CpuFeatures::avx() says yes, as both callers check; another processor would stop at an
    // unknown instruction.
    storeSamplesBody(s, samples, width, out);
}

// Appends one signal to the record in memory and moves on to the next signal. Samples have to
// arrive in the order of the signals; the last one completes the record and sends it to disk. Null
// samples mean zeros. Nothing reaches the file before that last signal, so an error can come up
// there alone.
int writeSignalSamples(edf_handle_block &b, const double *samples)
{
    const SignalBlock &s = b.signals[std::size_t(b.nextSignal)];
    const int width = b.sampleBytes();
    unsigned char *out = b.recordBuffer.data() + b.recordFill;
    if (CpuFeatures::avx())
        storeSamplesAvx(s, samples, width, out);
    else
        storeSamples(s, samples, width, out);
    b.recordFill += std::size_t(s.samplesPerRecord) * std::size_t(width);
    if (++b.nextSignal < b.signalCount)
        return 0;
    b.nextSignal = 0;
    return edf_emit_annotation_signals(b);
}

// Completes a record left half-written with zeros, or writes a whole record
// of zeros (only its annotation signals for a file without ordinary signals).
int writeZeroRecord(edf_handle_block &b)
{
    if (b.signalCount == 0)
        return edf_emit_annotation_signals(b);
    // Runs until nextSignal is back at 0. With 4 signals and 2 already written it adds the other
    // two; between records it writes all 4, which is why the test stands at the end.
    do {
        const int result = writeSignalSamples(b, nullptr);
        if (result != 0)
            return result;
    } while (b.nextSignal != 0);
    return 0;
}

bool writeAt(std::FILE *file, long long offset, const void *bytes, std::size_t size)
{
    // The seek does more than find the place: C demands a repositioning between reading from and
    // writing to the same stream, and placeLeftoverAnnotations() does both in turn.
    return seekTo(file, offset) == 0 && std::fwrite(bytes, 1, size, file) == size;
}

bool readAt(std::FILE *file, long long offset, void *bytes, std::size_t size)
{
    return seekTo(file, offset) == 0 && paced(std::fread(bytes, 1, size, file)) == size;
}

// Annotations still waiting when the file closes (queued after its last
// record, or more than the records could carry) go into the free room of the
// records already written, from the last one backwards. Returns false at
// the first failed read or write.
bool placeLeftoverAnnotations(edf_handle_block &b)
{
    std::vector<char> bytes;
    try {
        bytes.resize(std::size_t(annotationRecordBytes(b)));
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::vector<int> used(std::size_t(b.annotationSignalCount));
    // Stops at the first record of the file or as soon as nothing waits any more. What is still
    // queued afterwards found no room, and closeWriting() reports how many there are.
    for (long long record = b.recordsWritten - 1; record >= 0 && !b.queue.empty(); --record) {
        const long long at = annotationsAt(b, record);
        if (!readAt(b.file, at, bytes.data(), bytes.size()))
            return false;
        // The room taken is worked out from the bytes on disk, because annotationUsed describes
        // just the last record that was put together.
        for (std::size_t i = 0; i < used.size(); ++i)
            used[i] = usedAnnotationBytes(bytes.data() + i * std::size_t(b.annotationBytes), b.annotationBytes);
        const std::size_t placed = placeWaitingAnnotations(b, bytes.data(), used);
        // Every annotation signal of this record is too full for the next annotation; an earlier
        // record may have more room.
        if (placed == 0)
            continue;
        if (!writeAt(b.file, at, bytes.data(), bytes.size()))
            return false;
        // Taken off the queue after the write went through, so a failed write leaves them counted
        // as unwritten.
        b.queue.erase(b.queue.begin(), b.queue.begin() + std::ptrdiff_t(placed));
    }
    return true;
}

// Writes the record count and finds a place for the annotations still
// waiting. Returns false at the first failed write.
bool completeWrittenFile(edf_handle_block &b)
{
    // The flush matters for the stream that salvageWrittenFile() opens: it is buffered, unlike the
    // one set up in edf_open_for_writing(), so a full disk may show up only here.
    return placeLeftoverAnnotations(b) && writeRecordCount(b) && std::fflush(b.file) == 0;
}

// After a failed write (disk full, size limit) the file may end inside a
// record, or hold fewer records than were counted; either way its size would
// no longer match its header. Cuts it back to the complete records on disk
// and writes their count and annotations, so what was written stays
// readable. The stream must be closed.
void salvageWrittenFile(edf_handle_block &b)
{
    std::error_code error;
    const std::filesystem::path path(b.path);
    const auto size = static_cast<long long>(std::filesystem::file_size(path, error));
    const long long headerBytes = writtenHeaderBytes(b);
    const long long recordBytes = ordinaryRecordBytes(b) + annotationRecordBytes(b);
    // Without a complete header there is no record to keep, and the file stays as it is.
    if (error || !b.headerWritten || size < headerBytes || recordBytes <= 0)
        return;
    // With a header of 1024 bytes, records of 500, 10 counted and 5724 bytes on disk, (5724 -
    // 1024) / 500 gives 9 whole records, and the file is cut to 5524 bytes. The smaller number is
    // taken so that no uncounted record comes in.
    const long long complete = std::min(b.recordsWritten, (size - headerBytes) / recordBytes);
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(headerBytes + complete * recordBytes),
                                 error);
    if (error)
        return;
    b.file = std::fopen(b.path.c_str(), "r+b");
    if (!b.file)
        return;
    b.recordsWritten = complete;
    // Tried without passing on its result: the caller returns EDF_ERROR in any case, and the queue
    // shows which annotations found a place.
    completeWrittenFile(b);
    std::fclose(b.file);
    b.file = nullptr;
}

// Finishes a file and frees its handle, whatever the outcome. The steps depend on each other: the
// header first, then a whole last record, then the leftover annotations and the count, and the
// cutting back only after the stream is closed. An earlier failed write skips straight to the
// closing and cutting.
int closeWriting(int handle, edf_handle_block &b, long long *unwrittenAnnotations)
{
    // No samples were written, so the header is still due. If the settings are refused, the handle
    // is released all the same and its waiting annotations are reported as unwritten.
    if (!b.headerWritten) {
        const int result = edf_emit_header(b);
        if (result != 0) {
            if (unwrittenAnnotations)
                *unwrittenAnnotations = static_cast<long long>(b.queue.size());
            releaseSlot(handle);
            return result;
        }
    }
    bool ok = !b.writeFailed;
    // A record cut short by the caller would leave the file a few bytes off
    // its declared size, unreadable as a whole: fill it with zeros instead.
    // A file needs one record to be read at all (and to carry annotations):
    // one closed before its first record gets one of zeros.
    if (ok && (b.nextSignal != 0 || b.recordsWritten == 0))
        ok = writeZeroRecord(b) == 0;
    ok = ok && completeWrittenFile(b);
    std::FILE *file = b.file;
    // Cleared so that the block's destructor does not close the stream a second time;
    // salvageWrittenFile() also opens the path afresh.
    b.file = nullptr;
    // fclose() stands first so that it runs even when ok is already false. It can fail itself,
    // when the last bytes cannot be written.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok)
        salvageWrittenFile(b);
    // Taken before releaseSlot(), which destroys the block that b refers to.
    const auto unwritten = static_cast<long long>(b.queue.size());
    if (unwrittenAnnotations)
        *unwrittenAnnotations = unwritten;
    releaseSlot(handle);
    if (!ok)
        return EDF_ERROR;
    return unwritten > 0 ? EDF_ERR_ANNOTATIONS_NOT_WRITTEN : 0;
}

// ---- reading: header ----------------------------------------------------------

bool isPrintable(const unsigned char *p, int length)
{
    for (int i = 0; i < length; ++i) {
        if (p[i] < 32 || p[i] > 126)
            return false;
    }
    return true;
}

// Just logs, one line for each odd byte. In the fields checked this way such bytes do not keep the
// file from being opened.
void reportUnprintable(const unsigned char *p, int length, const char *line)
{
    for (int i = 0; i < length; ++i) {
        if (p[i] < 32 || p[i] > 126)
            qDebug("%s", line);
    }
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool allSpaces(const unsigned char *p, int length)
{
    for (int i = 0; i < length; ++i) {
        if (p[i] != ' ')
            return false;
    }
    return true;
}

// An optional sign, then at least one digit, then only spaces.
bool parseIntegerField(const unsigned char *p, int length, long long *value)
{
    // Leading spaces are not skipped: "12      " is accepted, " 12" is not.
    int i = 0;
    bool negative = false;
    if (i < length && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    // The callers pass fields of 8 characters or fewer, so the number cannot overflow.
    long long number = 0;
    int digits = 0;
    while (i < length && isDigit(p[i])) {
        number = number * 10 + (p[i] - '0');
        ++digits;
        ++i;
    }
    if (digits == 0 || !allSpaces(p + i, length - i))
        return false;
    *value = negative ? -number : number;
    return true;
}

// An optional sign, digits with at most one point, an optional exponent, then
// only spaces. Gives the value and the same text without the trailing spaces.
bool parseDecimalField(const unsigned char *p, int length, double *value, std::string *text)
{
    // The spelling is checked by hand first, because std::from_chars() also takes "inf" and "nan"
    // and stops without complaint at trailing characters.
    int i = 0;
    if (i < length && (p[i] == '+' || p[i] == '-'))
        ++i;
    int digits = 0;
    int points = 0;
    while (i < length && (isDigit(p[i]) || p[i] == '.')) {
        if (p[i] == '.')
            ++points;
        else
            ++digits;
        ++i;
    }
    if (digits == 0 || points > 1)
        return false;
    if (i < length && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < length && (p[i] == '+' || p[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < length && isDigit(p[i])) {
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (!allSpaces(p + i, length - i))
        return false;
    std::string number(reinterpret_cast<const char *>(p), std::size_t(i));
    *text = number;
    // std::from_chars() refuses a leading plus sign, so it is stepped over. Unlike strtod() the
    // function does not depend on the locale, where a comma might be the decimal sign.
    const char *first = number.c_str();
    if (*first == '+')
        ++first;
    double result = 0.0;
    const auto parsed = std::from_chars(first, number.c_str() + number.size(), result);
    // A number such as "1e999" is well spelled but has no finite double, and is refused here.
    if (parsed.ec != std::errc() || !std::isfinite(result))
        return false;
    *value = result;
    return true;
}

// The decimal text of parseDecimalField in exact 100 ns units.
bool decimalToTimeUnits(const std::string &text, long long *units)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    // The place of the decimal point among the collected digits. "0.25" gives the digits "025"
    // with the point at 1; without the leading zero they are "25" with the point at 0.
    long long pointAt = -1;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.')
            pointAt = static_cast<long long>(digits.size());
        else
            digits += text[i];
    }
    if (pointAt < 0)
        pointAt = static_cast<long long>(digits.size());
    // Whatever follows the digits is the exponent, which just moves the point: "2.5e-1" has the
    // digits "25", and the point goes from 1 to 0, the same as for "0.25".
    if (i < text.size()) {
        long long exponent = 0;
        if (!parseIntegerField(reinterpret_cast<const unsigned char *>(text.data()) + i + 1,
                               int(text.size() - i - 1), &exponent)
            || exponent > 100 || exponent < -100)
            return false;
        pointAt += exponent;
    }
    // value = 0.digits x 10^pointAt once the leading zeros are gone
    while (!digits.empty() && digits.front() == '0') {
        digits.erase(0, 1);
        --pointAt;
    }
    // At most 11 digits before the point and 7 after it make 18, which fit in 64 bits.
    if (pointAt > kMaxSecondsDigits)
        return false;
    long long result = 0;
    // Takes the digits down to the seventh decimal place, with zeros where the text has no more:
    // "0.25" gives 2500000. Digits beyond the seventh place are dropped, so "0.12345678" gives
    // 1234567.
    for (long long k = 0; k < pointAt + 7; ++k)
        result = result * 10 + (k < static_cast<long long>(digits.size()) ? digits[std::size_t(k)] - '0' : 0);
    *units = negative ? -result : result;
    return true;
}

bool parseDate(const unsigned char *p, int *day, int *month, int *year)
{
    // Expects "dd-MMM-yyyy" and reads 11 bytes, which the caller must have. The results may be
    // written before a later check fails, so they count only when the function returns true.
    if (!isDigit(p[0]) || !isDigit(p[1]) || p[2] != '-' || p[6] != '-')
        return false;
    for (int i = 7; i < 11; ++i) {
        if (!isDigit(p[i]))
            return false;
    }
    *day = (p[0] - '0') * 10 + (p[1] - '0');
    if (*day < 1 || *day > 31)
        return false;
    *month = 0;
    for (int m = 0; m < 12; ++m) {
        if (std::memcmp(p + 3, kMonths[m], 3) == 0)
            *month = m + 1;
    }
    if (*month == 0)
        return false;
    *year = (p[7] - '0') * 1000 + (p[8] - '0') * 100 + (p[9] - '0') * 10 + (p[10] - '0');
    return true;
}

void copyText(char *to, std::size_t size, const unsigned char *from, std::size_t length)
{
    // A longer text is cut and the result ends with a NUL. size must be at least 1.
    length = std::min(length, size - 1);
    std::memcpy(to, from, length);
    to[length] = 0;
}

void copySubfield(char *to, std::size_t size, const unsigned char *from, int length, bool xIsEmpty)
{
    // A lone 'X' stands for "not known" and becomes an empty text where the caller asks for that.
    // The patient name is read without it, so a name of "X" stays "X".
    if (xIsEmpty && length == 1 && from[0] == 'X')
        length = 0;
    copyText(to, size, from, std::size_t(length));
    for (char *c = to; *c; ++c) {
        if (*c == '_')
            *c = ' ';
    }
}

// The rest of a field after its subfields, padding included.
void copyRest(char *to, std::size_t size, const unsigned char *field, int from, int fieldLength)
{
    copyText(to, size, field + from, std::size_t(std::max(0, fieldLength - from)));
}

int findSpace(const unsigned char *p, int from, int length)
{
    // Gives length itself when there is no further space, so the callers have to compare before
    // they read the byte at the result.
    while (from < length && p[from] != ' ')
        ++from;
    return from;
}

// Takes the field apart into code, sex, birth date, name and the rest, each separated by one
// space. Nothing is stored in info until all checks are passed, so a refused field leaves it
// alone.
bool parsePatientSubfields(const unsigned char *p, edf_file_info_struct *info)
{
    constexpr int n = 80;
    const int codeEnd = findSpace(p, 0, n);
    // An empty code is refused. A length of 72 at most also keeps the sex and the first characters
    // of the birth date inside the 80 bytes, so they can be read without further checks.
    if (codeEnd < 1 || codeEnd > 72 || codeEnd >= n - 5)
        return false;
    int i = codeEnd + 1;
    if ((p[i] != 'M' && p[i] != 'F' && p[i] != 'X') || p[i + 1] != ' ')
        return false;
    const char sex = char(p[i]);
    i += 2;
    int day = 0, month = 0, year = 0;
    const bool hasBirthDate = !(p[i] == 'X' && p[i + 1] == ' ');
    if (hasBirthDate) {
        // The length is tested first, because parseDate() reads 11 bytes without looking for the
        // end of the field.
        if (i + 12 > n || codeEnd > 64 || !parseDate(p + i, &day, &month, &year) || p[i + 11] != ' ')
            return false;
        i += 12;
    } else {
        i += 2;
    }
    if (i >= n || p[i] == ' ')
        return false;
    const int nameEnd = findSpace(p, i, n);

    copySubfield(info->patient_code, sizeof info->patient_code, p, codeEnd, true);
    const char *sexText = sex == 'M' ? "Male" : sex == 'F' ? "Female" : "";
    std::snprintf(info->sex, sizeof info->sex, "%s", sexText);
    std::snprintf(info->gender, sizeof info->gender, "%s", sexText);
    if (hasBirthDate) {
        // The birth date begins at codeEnd + 3, after a space, the sex and another space, and its
        // month 3 further on. "02-AUG-1951" is shown as "02 aug 1951".
        char monthText[4] = {char(p[codeEnd + 6]), char(p[codeEnd + 7]), char(p[codeEnd + 8]), 0};
        for (char &c : monthText)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::snprintf(info->birth_date, sizeof info->birth_date, "%02d %s %04d", day, monthText, year);
        info->birth_day = day;
        info->birth_month = month;
        info->birth_year = year;
    }
    copySubfield(info->patient_name, sizeof info->patient_name, p + i, nameEnd - i, false);
    copyRest(info->patient_additional, sizeof info->patient_additional, p, std::min(nameEnd + 1, n), n);
    return true;
}

// Compares the date here with the one in the fixed header, so the start date in info must have
// been filled in before the call. An 'X' in place of the date is accepted.
bool parseRecordingSubfields(const unsigned char *p, edf_file_info_struct *info)
{
    constexpr int n = 80;
    if (std::memcmp(p, "Startdate ", 10) != 0)
        return false;
    int i = 10;
    if (p[i] == 'X') {
        i += 1;
    } else {
        int day = 0, month = 0, year = 0;
        if (!parseDate(p + i, &day, &month, &year) || day != info->start_day
            || month != info->start_month || year != info->start_year)
            return false;
        i += 11;
    }
    // Exactly one space must separate the subfields; a second one would mean an empty admin code.
    if (p[i] != ' ' || p[i + 1] == ' ')
        return false;
    const int adminAt = i + 1;
    const int adminEnd = findSpace(p, adminAt, n);
    // A subfield that ends the field leaves no room for those that must follow. The comparison
    // comes first, so the byte behind the field is not read.
    if (adminEnd + 1 >= n || p[adminEnd + 1] == ' ')
        return false;
    const int technicianAt = adminEnd + 1;
    const int technicianEnd = findSpace(p, technicianAt, n);
    if (technicianEnd + 1 >= n || p[technicianEnd + 1] == ' ')
        return false;
    const int equipmentAt = technicianEnd + 1;
    const int equipmentEnd = findSpace(p, equipmentAt, n);

    copySubfield(info->admin_code, sizeof info->admin_code, p + adminAt, adminEnd - adminAt, true);
    copySubfield(info->technician, sizeof info->technician, p + technicianAt,
                 technicianEnd - technicianAt, true);
    copySubfield(info->equipment, sizeof info->equipment, p + equipmentAt,
                 equipmentEnd - equipmentAt, true);
    copyRest(info->recording_additional, sizeof info->recording_additional, p,
             std::min(equipmentEnd + 1, n), n);
    return true;
}

bool parseClock(const unsigned char *p, int *a, int *b, int *c)
{
    // Used for the date dd.mm.yy as well as the time hh.mm.ss. Just the form is checked; the
    // callers test the ranges.
    if (p[2] != '.' || p[5] != '.')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7}) {
        if (!isDigit(p[i]))
            return false;
    }
    *a = (p[0] - '0') * 10 + (p[1] - '0');
    *b = (p[3] - '0') * 10 + (p[4] - '0');
    *c = (p[6] - '0') * 10 + (p[7] - '0');
    return true;
}

// What edf_parse_header() finds out beyond the block and the info struct, for the functions that
// open or repair a file.
struct ParsedHeader
{
    bool discontinuous = false;
    bool cut = false;   // the file ends before its last declared record
    long long declaredRecords = 0; // as the header states it, -1 for unknown
    long long fileBytes = 0;
    std::string why;    // what made the file unreadable
};

// A header field as a message shows it: up to its trailing spaces, every
// byte outside 32 to 126 as '?', in double quotes.
std::string fieldText(const unsigned char *p, int length)
{
    while (length > 0 && p[length - 1] == ' ')
        --length;
    std::string text = "\"";
    for (int i = 0; i < length; ++i)
        text += p[i] >= 32 && p[i] <= 126 ? char(p[i]) : '?';
    return text + '"';
}

int refuse(ParsedHeader *parsed, std::string why)
{
    parsed->why = std::move(why);
    return EDF_ERR_FORMAT;
}

// Checks and parses the header into the block and the info struct.
int edf_parse_header(edf_handle_block &b, edf_file_info_struct *info, ParsedHeader *parsed)
{
    // The checks run from the fixed header to the single signals, each relying on the ones before
    // it. The block's fields are assigned after the last check. info may already hold some values
    // when a later check fails, which is why edf_open_for_reading() clears it again.
    unsigned char fixed[kFixedHeaderBytes] = {};
    std::rewind(b.file);
    const std::size_t fixedRead = paced(std::fread(fixed, 1, sizeof fixed, b.file));
    if (fixedRead != sizeof fixed) {
        qDebug("EDF HEADER ERROR: FILE 1");
        // Checking the zeros that stand in for the missing bytes would only
        // blame whichever field comes first.
        parsed->why = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the file is shorter than its header: %1 bytes, "
                                                               "where the header alone takes 256 or more"),
                             integerText(static_cast<long long>(fixedRead)));
        return EDF_ERR_READ;
    }

    bool bdf = false;
    if (fixed[0] == 0xFF) {
        if (!isPrintable(fixed + 1, 7) || std::memcmp(fixed + 1, "BIOSEMI", 7) != 0)
            return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "version: %1 after the byte 0xFF is not \"BIOSEMI\""),
                                         fieldText(fixed + 1, 7)));
        bdf = true;
    } else {
        // For EDF an odd version field is just logged; the checks that follow decide whether the
        // file can be read.
        reportUnprintable(fixed, 8, "EDF HEADER ERROR: FILE 2");
        if (std::memcmp(fixed, "0       ", 8) != 0)
            qDebug("EDF HEADER ERROR: FILE 3");
    }
    reportUnprintable(fixed + kPatientAt, 80, "EDF HEADER ERROR: PATIENT NAME");
    reportUnprintable(fixed + kRecordingAt, 80, "EDF HEADER ERROR: RECORDING");
    reportUnprintable(fixed + kStartDateAt, 8, "EDF HEADER ERROR: STARTDATE");

    int day = 0, month = 0, year = 0;
    if (!parseClock(fixed + kStartDateAt, &day, &month, &year) || day < 1 || day > 31 || month < 1
        || month > 12)
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "start date: %1 is not a date dd.mm.yy"), fieldText(fixed + kStartDateAt, 8)));
    int hour = 0, minute = 0, second = 0;
    if (!isPrintable(fixed + kStartTimeAt, 8)
        || !parseClock(fixed + kStartTimeAt, &hour, &minute, &second) || hour > 23 || minute > 59
        || second > 59)
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "start time: %1 is not a time hh.mm.ss"), fieldText(fixed + kStartTimeAt, 8)));

    long long totalSignals = 0;
    if (!isPrintable(fixed + kSignalCountAt, 4)
        || !parseIntegerField(fixed + kSignalCountAt, 4, &totalSignals) || totalSignals < 1
        || totalSignals > EDF_MAX_SIGNALS)
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "number of signals: %1 is not 1 to 640"), fieldText(fixed + kSignalCountAt, 4)));
    long long headerBytes = 0;
    if (!isPrintable(fixed + kHeaderBytesAt, 8) || !parseIntegerField(fixed + kHeaderBytesAt, 8, &headerBytes)
        || headerBytes != kFixedHeaderBytes * (totalSignals + 1))
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "header size: %1 is not 256 x (signals + 1) = %2"), fieldText(fixed + kHeaderBytesAt, 8), integerText(kFixedHeaderBytes * (totalSignals + 1))));

    const unsigned char *reserved = fixed + kReservedAt;
    if (!isPrintable(reserved, 44))
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "reserved field: %1 holds bytes outside printable ASCII"), fieldText(reserved, 44)));
    bool plus = false;
    bool discontinuous = false;
    const char *tag = bdf ? "BDF+" : "EDF+";
    // An EDF file must have one of the two tags or an empty field. A BDF file may hold any other
    // printable text there and is then read as plain BDF.
    if (std::memcmp(reserved, tag, 4) == 0 && (reserved[4] == 'C' || reserved[4] == 'D')
        && allSpaces(reserved + 5, 39)) {
        plus = true;
        discontinuous = reserved[4] == 'D';
    } else if (!bdf && !allSpaces(reserved, 44)) {
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "reserved field: %1 is neither EDF+C, EDF+D nor empty"), fieldText(reserved, 44)));
    }

    long long records = 0;
    if (!isPrintable(fixed + kRecordCountAt, 8) || !parseIntegerField(fixed + kRecordCountAt, 8, &records)
        || (records < 1 && records != -1))
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "number of data records: %1 is neither 1 or more nor -1"), fieldText(fixed + kRecordCountAt, 8)));
    double durationValue = 0.0;
    std::string durationText;
    long long recordDuration = 0;
    if (!isPrintable(fixed + kRecordDurationAt, 8)
        || !parseDecimalField(fixed + kRecordDurationAt, 8, &durationValue, &durationText)
        || !decimalToTimeUnits(durationText, &recordDuration) || recordDuration < -10)
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "duration of a data record: %1 is not a number of seconds"), fieldText(fixed + kRecordDurationAt, 8)));

    const int ns = int(totalSignals);
    std::vector<unsigned char> header;
    try {
        // At most 641 x 256 = 164096 bytes, since the number of signals was checked before.
        header.resize(std::size_t(headerBytes));
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    std::memcpy(header.data(), fixed, sizeof fixed);
    const std::size_t signalHeaderRead =
        paced(std::fread(header.data() + kFixedHeaderBytes, 1, std::size_t(headerBytes - kFixedHeaderBytes), b.file));
    if (signalHeaderRead != std::size_t(headerBytes - kFixedHeaderBytes)) {
        parsed->why = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the file is shorter than its header: %1 of %2 bytes"),
                             integerText(kFixedHeaderBytes + static_cast<long long>(signalHeaderRead)),
                             integerText(headerBytes));
        return EDF_ERR_READ;
    }

    // Offsets of the signal header columns.
    const unsigned char *labels = header.data() + kFixedHeaderBytes;
    // Each column holds one entry per signal, and signal i has its entry at i times the width.
    // With 2 signals the transducers begin at byte 256 + 2 x 16 = 288 of the file.
    const unsigned char *transducers = labels + ns * kLabelWidth;
    const unsigned char *units = transducers + ns * kTransducerWidth;
    const unsigned char *physMins = units + ns * kUnitWidth;
    const unsigned char *physMaxs = physMins + ns * kNumberWidth;
    const unsigned char *digMins = physMaxs + ns * kNumberWidth;
    const unsigned char *digMaxs = digMins + ns * kNumberWidth;
    const unsigned char *prefilters = digMaxs + ns * kNumberWidth;
    const unsigned char *samples = prefilters + ns * kPrefilterWidth;
    const unsigned char *signalReserved = samples + ns * kNumberWidth;

    std::vector<bool> isAnnotation(static_cast<std::size_t>(ns), false);
    std::vector<std::string> labelTexts(static_cast<std::size_t>(ns));
    const char *annotationLabel = bdf ? "BDF Annotations " : "EDF Annotations ";
    int annotationSignals = 0;
    for (int i = 0; i < ns; ++i) {
        const unsigned char *label = labels + i * kLabelWidth;
        if (!isPrintable(label, kLabelWidth))
            return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "signal %1: label %2 holds bytes outside printable ASCII"), integerText(i + 1), fieldText(label, kLabelWidth)));
        labelTexts[std::size_t(i)].assign(reinterpret_cast<const char *>(label), kLabelWidth);
        // All 16 bytes are compared, the closing space included, so a label that just begins with
        // this text is not meant.
        if (std::memcmp(label, annotationLabel, kLabelWidth) == 0) {
            if (plus) {
                isAnnotation[std::size_t(i)] = true;
                ++annotationSignals;
            } else {
                // In a plain file a signal with this label is an ordinary one. The space becomes
                // '_', so the label given out reads "EDF_Annotations" and cannot be taken for that
                // of an annotation signal.
                labelTexts[std::size_t(i)][3] = '_';
            }
        }
    }
    if (plus && annotationSignals == 0)
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "no signal is labelled \"%1\", which every %2 file has"), std::string(annotationLabel, 15), std::string(bdf ? "BDF+" : "EDF+")));
    const int ordinarySignals = ns - annotationSignals;
    // A file holding nothing but annotations may declare a duration of 0. Ordinary signals need a
    // real one, since their samples are spread over it.
    if (recordDuration < 1 && !(plus && ordinarySignals == 0))
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "duration of a data record: %1 is no time, and the file has ordinary signals"), fieldText(fixed + kRecordDurationAt, 8)));

    const long long minDigital = bdf ? -8388608 : -32768;
    const long long maxDigital = bdf ? 8388607 : 32767;
    const int width = bdf ? 3 : 2;
    long long recordBytes = 0;
    std::vector<SignalBlock> signals;
    std::vector<long long> annotationOffsets;
    std::vector<int> annotationSizes;
    try {
        signals.reserve(std::size_t(ordinarySignals));
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    for (int i = 0; i < ns; ++i) {
        const bool annotation = isAnnotation[std::size_t(i)];
        const unsigned char *transducer = transducers + i * kTransducerWidth;
        const unsigned char *unit = units + i * kUnitWidth;
        const unsigned char *prefilter = prefilters + i * kPrefilterWidth;
        const std::string signal = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "signal %1 (%2): "), integerText(i + 1),
                                          fieldText(labels + i * kLabelWidth, kLabelWidth));
        if (!isPrintable(transducer, kTransducerWidth))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "transducer %1 holds bytes outside printable ASCII"), fieldText(transducer, kTransducerWidth)));
        if (annotation && !allSpaces(transducer, kTransducerWidth))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "transducer %1 is not empty, as an annotation signal's must be"), fieldText(transducer, kTransducerWidth)));
        // A unit is not checked for printable bytes: foreign writers put a
        // Latin-1 degree sign there, and a unit is no reason to refuse a recording.
        double physMin = 0.0, physMax = 0.0;
        // The spelling of the number is wanted for the record duration alone; here it is thrown
        // away.
        std::string ignored;
        const unsigned char *physMinText = physMins + i * kNumberWidth;
        const unsigned char *physMaxText = physMaxs + i * kNumberWidth;
        if (!isPrintable(physMinText, kNumberWidth) || !parseDecimalField(physMinText, kNumberWidth, &physMin, &ignored))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "physical minimum %1 is not a number"), fieldText(physMinText, kNumberWidth)));
        if (!isPrintable(physMaxText, kNumberWidth) || !parseDecimalField(physMaxText, kNumberWidth, &physMax, &ignored))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "physical maximum %1 is not a number"), fieldText(physMaxText, kNumberWidth)));
        if (physMin == physMax)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "physical maximum equals physical minimum (%1)"), fieldText(physMaxText, kNumberWidth)));
        // Samples reach the program as single-precision values: extremes
        // beyond that range would play as infinities.
        constexpr double kLargestSample = double(std::numeric_limits<float>::max());
        if (std::fabs(physMin) > kLargestSample)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "physical minimum %1 is beyond the range of sample values"), fieldText(physMinText, kNumberWidth)));
        if (std::fabs(physMax) > kLargestSample)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "physical maximum %1 is beyond the range of sample values"), fieldText(physMaxText, kNumberWidth)));
        long long digMin = 0, digMax = 0;
        const unsigned char *digMinText = digMins + i * kNumberWidth;
        const unsigned char *digMaxText = digMaxs + i * kNumberWidth;
        if (!isPrintable(digMinText, kNumberWidth) || !parseIntegerField(digMinText, kNumberWidth, &digMin)
            || digMin < minDigital || digMin > maxDigital)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "digital minimum %1 is not an integer of %2 to %3"), fieldText(digMinText, kNumberWidth), integerText(minDigital), integerText(maxDigital)));
        if (!isPrintable(digMaxText, kNumberWidth) || !parseIntegerField(digMaxText, kNumberWidth, &digMax)
            || digMax < minDigital || digMax > maxDigital)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "digital maximum %1 is not an integer of %2 to %3"), fieldText(digMaxText, kNumberWidth), integerText(minDigital), integerText(maxDigital)));
        if (annotation && (digMin != minDigital || digMax != maxDigital))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "digital range %1 to %2 is not the full range an annotation signal must have"), integerText(digMin), integerText(digMax)));
        if (digMax <= digMin)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "digital maximum %1 is not above digital minimum %2"), integerText(digMax), integerText(digMin)));
        if (!isPrintable(prefilter, kPrefilterWidth))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "prefiltering %1 holds bytes outside printable ASCII"), fieldText(prefilter, kPrefilterWidth)));
        if (annotation && !allSpaces(prefilter, kPrefilterWidth))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "prefiltering %1 is not empty, as an annotation signal's must be"), fieldText(prefilter, kPrefilterWidth)));
        long long perRecord = 0;
        const unsigned char *perRecordText = samples + i * kNumberWidth;
        if (!isPrintable(perRecordText, kNumberWidth) || !parseIntegerField(perRecordText, kNumberWidth, &perRecord)
            || perRecord < 1)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "samples per data record %1 is not 1 or more"), fieldText(perRecordText, kNumberWidth)));
        const unsigned char *spare = signalReserved + i * kSignalReservedWidth;
        // Plain BDF files may carry any printable text in this field; in all others it has to be
        // blank.
        if ((bdf && !plus) ? !isPrintable(spare, kSignalReservedWidth) : !allSpaces(spare, kSignalReservedWidth))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "reserved field %1 is not empty"), fieldText(spare, kSignalReservedWidth)));
        // The running sum is where this signal begins in a record. In EDF, after a signal of 500
        // samples the next one starts at byte 1000.
        const long long offsetInRecord = recordBytes;
        recordBytes += perRecord * width;
        const long long maxRecordBytes = bdf ? kMaxBdfRecordBytes : kMaxEdfRecordBytes;
        if (recordBytes > maxRecordBytes)
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "a data record grows beyond the %1 bytes allowed"), integerText(maxRecordBytes)));
        if (annotation) {
            // Annotation signals go into lists of their own. The signal numbers that callers use
            // therefore count ordinary signals alone, even when an annotation signal stands
            // between them, and recordOffset keeps the true place.
            annotationOffsets.push_back(offsetInRecord);
            annotationSizes.push_back(int(perRecord * width));
            continue;
        }
        SignalBlock s;
        s.label = labelTexts[std::size_t(i)];
        s.transducer.assign(reinterpret_cast<const char *>(transducer), kTransducerWidth);
        s.unit.assign(reinterpret_cast<const char *>(unit), kUnitWidth);
        s.prefilter.assign(reinterpret_cast<const char *>(prefilter), kPrefilterWidth);
        s.physicalMin = physMin;
        s.physicalMax = physMax;
        s.digitalMin = int(digMin);
        s.digitalMax = int(digMax);
        s.samplesPerRecord = int(perRecord);
        // The same scale as edf_emit_header() works out, so a file written here is read back with
        // the step and offset it was written with, up to the digits its header fields can hold.
        s.bitValue = (physMax - physMin) / double(digMax - digMin);
        s.offset = physMax / s.bitValue - double(digMax);
        // Extremes a few hundred orders of magnitude apart leave a step of
        // zero or an offset of no finite size.
        if (!std::isnormal(s.bitValue) || !std::isfinite(s.offset))
            return refuse(parsed, signal + reason(QT_TRANSLATE_NOOP("EdfFileLayer", "physical minimum %1 and maximum %2 give no usable scale for the digital range"), fieldText(physMinText, kNumberWidth), fieldText(physMaxText, kNumberWidth)));
        s.recordOffset = offsetInRecord;
        signals.push_back(std::move(s));
    }

    info->start_day = day;
    info->start_month = month;
    // The header has two digits for the year: 85 to 99 mean 1985 to 1999, and 00 to 84 mean 2000
    // to 2084.
    info->start_year = year > 84 ? 1900 + year : 2000 + year;
    info->start_hour = hour;
    info->start_minute = minute;
    info->start_second = second;
    if (plus) {
        if (!parsePatientSubfields(fixed + kPatientAt, info))
            return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "patient field: %1 is not code, sex, birth date and name separated by spaces"), fieldText(fixed + kPatientAt, 80)));
        if (!parseRecordingSubfields(fixed + kRecordingAt, info))
            return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "recording field: %1 is not \"Startdate\", the start date, admin code, technician and equipment separated by spaces"), fieldText(fixed + kRecordingAt, 80)));
    } else {
        copyText(info->patient, sizeof info->patient, fixed + kPatientAt, 80);
        copyText(info->recording, sizeof info->recording, fixed + kRecordingAt, 80);
    }

    const long long size = fileSize(b.file);
    if (size < 0)
        return refuse(parsed, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the size of the file cannot be read")));
    parsed->declaredRecords = records;
    parsed->fileBytes = size;
    if (records == -1 || size != headerBytes + records * recordBytes) {
        // A writer that never finished (no count, or a last record cut
        // short): the complete records are read, a partly written last one
        // is left out. Bytes beyond the declared records are not read.
        const long long complete = recordBytes > 0 && size > headerBytes ? (size - headerBytes) / recordBytes : 0;
        // With a header of 768 bytes, records of 100, 50 declared and 5000 bytes in all, (5000 -
        // 768) / 100 leaves 42 to read. In a file longer than declared the declared number stands,
        // but cut is set there as well, since the size does not match.
        records = records == -1 ? complete : std::min(records, complete);
        parsed->cut = true;
    }

    b.bdf = bdf;
    b.plus = plus;
    b.signalCount = ordinarySignals;
    b.annotationSignalCount = annotationSignals;
    b.headerBytes = headerBytes;
    b.recordBytes = recordBytes;
    b.records = records;
    b.recordDuration = recordDuration;
    b.signals = std::move(signals);
    b.annotationOffsets = std::move(annotationOffsets);
    b.annotationSizes = std::move(annotationSizes);
    parsed->discontinuous = discontinuous;
    return 0;
}

// ---- reading: data ------------------------------------------------------------

// Hands use(recordIndex, bytes) the bytes [spanStart, spanStart + spanBytes) of
// each record from first to first + count - 1. Neighbouring records are read
// together when little lies between their spans; otherwise each span is read
// with one seek and one read.
template <typename Use>
bool forEachRecordSpan(edf_handle_block &b, long long first, long long count, long long spanStart,
                       long long spanBytes, Use use)
{
    // The bytes between one record's span and the next, which a joint read would fetch for
    // nothing. With records of 10000 bytes and a small gap, one read takes 4194304 / 10000 = 419
    // of them.
    const long long gap = b.recordBytes - spanBytes;
    const long long perChunk =
        gap <= kReadThroughGap ? std::max(1LL, kChunkBytes / std::max(1LL, b.recordBytes)) : 1;
    for (long long record = first; record < first + count;) {
        const long long n = std::min(perChunk, first + count - record);
        // The last record of a piece is read just to the end of its span, so no byte behind the
        // wanted ones is asked for.
        const long long bytes = (n - 1) * b.recordBytes + spanBytes;
        try {
            if (static_cast<long long>(b.readBuffer.size()) < bytes)
                b.readBuffer.resize(std::size_t(bytes));
        } catch (const std::bad_alloc &) {
            return false;
        }
        if (seekTo(b.file, b.headerBytes + record * b.recordBytes + spanStart) != 0
            || paced(std::fread(b.readBuffer.data(), 1, std::size_t(bytes), b.file)) != std::size_t(bytes))
            return false;
        for (long long k = 0; k < n; ++k) {
            // A callback that returns false ends the walk with the same result as a failed read; a
            // caller who must tell them apart has to remember its own reason.
            if (!use(record + k, b.readBuffer.data() + k * b.recordBytes))
                return false;
        }
        record += n;
    }
    return true;
}

// The same as forEachRecordSpan for a scan that wants every record's span
// once, in order. Records in memory are copied as forEachRecordSpan does,
// which is the fastest there; of records that are not, only the spans are
// read when they lie far apart.
template <typename Use>
bool forEachRecordSpanOnly(edf_handle_block &b, long long first, long long count, long long spanStart,
                           long long spanBytes, Use use)
{
#ifdef _WIN32
    return forEachRecordSpan(b, first, count, spanStart, spanBytes, use);
#else
    // With a small gap, or just one record, there is nothing to gain from picking out the spans.
    if (b.recordBytes - spanBytes < kSpansOnlyGap || count <= 1)
        return forEachRecordSpan(b, first, count, spanStart, spanBytes, use);
    const long long perChunk = std::max(1LL, kChunkBytes / b.recordBytes);
    try {
        // The buffer is made large enough for the biggest piece beforehand, so the loop below does
        // not allocate.
        const long long most = (std::min(perChunk, count) - 1) * b.recordBytes + spanBytes;
        if (static_cast<long long>(b.readBuffer.size()) < most)
            b.readBuffer.resize(std::size_t(most));
    } catch (const std::bad_alloc &) {
        return false;
    }
    // The reads below go through the descriptor with explicit offsets and leave its position
    // alone. The stream's users seek before they read, so both ways can be mixed.
    const int fd = ::fileno(b.file);
    const auto spanAt = [&](long long record) { return off_t(b.headerBytes + record * b.recordBytes + spanStart); };
    // The kernel's read-ahead would fetch the whole file around each span.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    const long long end = first + count;
    // The first record whose span has not been announced yet; it moves forward, so a span is not
    // announced twice.
    long long announced = first;
    bool ok = true;
    for (long long record = first; ok && record < end;) {
        const long long n = std::min(perChunk, end - record);
        const long long bytes = (n - 1) * b.recordBytes + spanBytes;
        struct iovec chunk {b.readBuffer.data(), std::size_t(bytes)};
        // RWF_NOWAIT returns what is in memory without waiting for the disk. Anything but the full
        // count, also an error where the file system does not support the flag, falls through to
        // reading the spans one by one.
        if (paced(::preadv2(fd, &chunk, 1, spanAt(record), RWF_NOWAIT)) == bytes) {
            for (long long k = 0; ok && k < n; ++k)
                ok = use(record + k, b.readBuffer.data() + k * b.recordBytes);
            record += n;
            continue;
        }
        // Not all in memory: the spans ahead are asked for together, so the
        // disk fetches many at a time, then each is read when it is there.
        for (announced = std::max(announced, record); announced < std::min(end, record + kSpansAhead); ++announced)
            ::posix_fadvise(fd, spanAt(announced), off_t(spanBytes), POSIX_FADV_WILLNEED);
        // last is fixed beforehand because the loop moves record itself. After these records the
        // next piece is tried from memory again.
        for (const long long last = record + n; ok && record < last; ++record) {
            ok = paced(::pread(fd, b.readBuffer.data(), std::size_t(spanBytes), spanAt(record))) == spanBytes
                 && use(record, b.readBuffer.data());
        }
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_NORMAL);
    return ok;
#endif
}

template <int Width>
void decodeSamples(int digitalMin, int digitalMax, double offset, double bitValue,
                   const unsigned char *from, int count, double *to)
{
    for (int i = 0; i < count; ++i, from += Width) {
        int digital;
        if constexpr (Width == 2) {
            // Going through a signed 16-bit type brings back the sign: FE FF is 0xFFFE, which is
            // -2.
            digital = static_cast<std::int16_t>(static_cast<std::uint16_t>(from[0] | (from[1] << 8)));
        } else {
            const std::uint32_t raw = std::uint32_t(from[0]) | (std::uint32_t(from[1]) << 8)
                                      | (std::uint32_t(from[2]) << 16);
            // Shifting up by 8 puts the top bit of the 24 where an int has its sign, and shifting
            // down spreads it: FE FF FF becomes 0xFFFFFE00 and then -2.
            digital = static_cast<int>(raw << 8) >> 8;
        }
        // A stored code outside the limits that the header declares is brought back to the nearer
        // limit before it is scaled.
        digital = std::clamp(digital, digitalMin, digitalMax);
        to[i] = (digital + offset) * bitValue;
    }
}

template <int Width>
void decodeSamples(const SignalBlock &s, const unsigned char *from, int count, double *to)
{
    decodeSamples<Width>(s.digitalMin, s.digitalMax, s.offset, s.bitValue, from, count, to);
}

// ---- reading: annotations -----------------------------------------------------

bool isTimeText(const unsigned char *p, int length, bool signRequired)
{
    // Accepts "+1.5" and "-0.25" but neither "+.5" nor "+1.": a point must have digits on both
    // sides. Onsets need a sign; durations are checked without one, and a sign there fails as not
    // a digit.
    int i = 0;
    if (signRequired) {
        if (length < 2 || (p[0] != '+' && p[0] != '-'))
            return false;
        i = 1;
    }
    if (i >= length || p[i] == '.' || p[length - 1] == '.')
        return false;
    int points = 0;
    for (; i < length; ++i) {
        if (p[i] == '.')
            ++points;
        else if (!isDigit(p[i]))
            return false;
    }
    return points <= 1;
}

// Exact: whole seconds x 10^7 plus the first seven fraction digits.
bool timeTextToUnits(const unsigned char *p, int length, long long *units)
{
    // Expects a text that isTimeText() has accepted, so it is not empty and holds nothing but a
    // sign, digits and one point at most.
    int i = 0;
    bool negative = false;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        i = 1;
    }
    long long seconds = 0;
    int digits = 0;
    for (; i < length && p[i] != '.'; ++i) {
        // Leading zeros are passed over and do not count towards the limit of 11 digits.
        if (seconds == 0 && p[i] == '0')
            continue;
        if (++digits > kMaxSecondsDigits)
            return false;
        seconds = seconds * 10 + (p[i] - '0');
    }
    long long fraction = 0;
    int fractionDigits = 0;
    if (i < length)
        ++i;
    // Decimals beyond the seventh are dropped: "+1.23456789" gives 12345678 units.
    for (; i < length && fractionDigits < 7; ++i, ++fractionDigits)
        fraction = fraction * 10 + (p[i] - '0');
    // Fills up to seven places: in "+1.5" the fraction 5 becomes 5000000, and the result is
    // 15000000.
    for (; fractionDigits < 7; ++fractionDigits)
        fraction *= 10;
    const long long result = seconds * EDF_TIME_UNITS_PER_SECOND + fraction;
    *units = negative ? -result : result;
    return true;
}

// Parses the annotation signals record by record and adds what it finds to the block. Records have
// to be handed over in order from 0: the first one sets the fraction of a second that is taken off
// each onset, and every later one is compared with its predecessor. After a failure fault() tells
// the place and the reason.
class AnnotationScanner
{
public:
    AnnotationScanner(edf_handle_block &b, int mode) : m_block(b), m_mode(mode) {}

    long long subsecond() const { return m_subsecond; }
    // Where and why the scan failed.
    const std::string &fault() const { return m_fault; }

    bool scanRecord(long long record, const unsigned char *span, long long spanStart)
    {
        for (std::size_t j = 0; j < m_block.annotationOffsets.size(); ++j) {
            // span begins with the first annotation signal, while the offsets count from the start
            // of the record, so spanStart is taken off.
            const unsigned char *bytes = span + (m_block.annotationOffsets[j] - spanStart);
            if (!scanSignal(record, j == 0, bytes, m_block.annotationSizes[j])) {
                // The numbers in the message count from 1. A place that failed without naming a
                // reason gets a general one, so after a refused record the fault is not empty.
                m_fault = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "data record %1, annotation signal %2: %3"),
                                 integerText(record + 1), integerText(static_cast<long long>(j) + 1),
                                 m_fault.empty() ? reason(QT_TRANSLATE_NOOP("EdfFileLayer", "not a list of time-stamped annotations"))
                                                 : m_fault);
                return false;
            }
            // In this mode the time keeping of the first signal is all that is wanted.
            if (m_mode == EDF_ANNOTATIONS_NONE)
                return true;
        }
        return true;
    }

private:
    bool scanSignal(long long record, bool timekeeping, const unsigned char *p, int n)
    {
        // This zero is what keeps the loops below inside the signal: each of them stops at a 0
        // byte, so none has to compare pos with n.
        if (p[n - 1] != 0) {
            m_fault = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "its last byte is not 0"));
            return false;
        }
        int pos = 0;
        // The first list of a record's first annotation signal states when the record starts, and
        // has stricter rules than the others.
        bool firstTal = timekeeping;
        while (pos < n && p[pos] != 0) {
            const int onsetAt = pos;
            while (p[pos] != 0x14 && p[pos] != 0x15) {
                if (p[pos] == 0)
                    return false;
                ++pos;
            }
            long long onset = 0;
            if (!isTimeText(p + onsetAt, pos - onsetAt, true)
                || !timeTextToUnits(p + onsetAt, pos - onsetAt, &onset))
                return false;
            long long duration = EDF_NO_DURATION;
            std::string durationText;
            if (p[pos] == 0x15) {
                // The list that keeps the time may not have a duration.
                if (firstTal)
                    return false;
                const int durationAt = ++pos;
                while (p[pos] != 0x14) {
                    if (p[pos] == 0 || p[pos] == 0x15)
                        return false;
                    ++pos;
                }
                if (!isTimeText(p + durationAt, pos - durationAt, false)
                    || !timeTextToUnits(p + durationAt, pos - durationAt, &duration))
                    return false;
                // The spelling is kept up to 15 characters; duration itself was worked out from
                // the whole text.
                durationText.assign(reinterpret_cast<const char *>(p + durationAt),
                                    std::size_t(std::min(pos - durationAt, 15)));
            }
            ++pos; // the 0x14 after onset and duration
            if (firstTal && !checkTimekeeping(record, onset))
                return false;
            if (firstTal && m_mode == EDF_ANNOTATIONS_NONE)
                return true;
            // One list may carry several texts, and each becomes an annotation of its own: "+5",
            // 0x14, "A", 0x14, "B", 0x14, NUL gives two annotations at 5 s.
            for (int textIndex = 0;; ++textIndex) {
                const int textAt = pos;
                while (p[pos] != 0x14) {
                    if (p[pos] == 0)
                        return false;
                    ++pos;
                }
                // The first text of the time-keeping list has to be empty and is not stored.
                // Further texts in that list are ordinary annotations.
                const bool timekeepingText = firstTal && textIndex == 0;
                if (timekeepingText && pos != textAt)
                    return false;
                if (!timekeepingText && !addAnnotation(onset, duration, durationText, p + textAt, pos - textAt))
                    return false;
                ++pos; // the closing 0x14; the last byte is 0, so pos < n
                // The rest of this record's annotations is skipped once a text beginning with
                // these 14 characters is stored; the records after it are still scanned. pos is
                // already past the closing 0x14, so the length of the text is pos - 1 - textAt.
                if (!timekeepingText && m_mode == EDF_ANNOTATIONS_UNTIL_END
                    && m_block.annotationOffsets.size() == 1 && pos - 1 - textAt >= 14
                    && std::memcmp(p + textAt, "Recording ends", 14) == 0)
                    return true;
                // A 0 right after a text ends the list, and the next one may begin behind it. Any
                // other byte starts a further text of the same list.
                if (p[pos] == 0) {
                    ++pos;
                    break;
                }
            }
            firstTal = false;
        }
        // Still true when the signal that should keep the time holds no list at all, which makes
        // the record invalid.
        return !firstTal;
    }

    bool checkTimekeeping(long long record, long long value)
    {
        // If the first record of a file with one-second records starts at 0.25 s, the next ones
        // must state exactly 1.25 and 2.25. The comparison is made in whole units of 100 ns and
        // allows no tolerance.
        if (record == 0) {
            if (value >= EDF_TIME_UNITS_PER_SECOND) {
                m_fault = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the first record starts 1 s or more after the file"));
                return false;
            }
            m_subsecond = value;
        } else if (value != m_previous + m_block.recordDuration) {
            m_fault = reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the record does not start one record duration after the one before it"));
            return false;
        }
        m_previous = value;
        return true;
    }

    bool addAnnotation(long long onset, long long duration, const std::string &durationText,
                       const unsigned char *text, int length)
    {
        StoredAnnotation a;
        // Counted from the first record: when that starts at 0.25 s, an annotation at 3.75 s gets
        // the onset 35000000, which is 3.5 s. The fraction taken off is handed to the caller as
        // start_subsecond.
        a.onset = onset - m_subsecond;
        a.duration = duration;
        a.durationText = durationText;
        a.text.assign(reinterpret_cast<const char *>(text), std::size_t(length));
        a.text.resize(utf8CutLength(a.text.c_str(), a.text.size(), EDF_MAX_ANNOTATION_TEXT));
        // One stray control byte must not cost the whole recording: it is
        // shown as a point, as the writer does.
        for (char &c : a.text) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 32 && u != '\t' && u != '\n' && u != '\r') || u == 127)
                c = '.';
        }
        if (m_block.annotations.size() == m_block.annotations.capacity())
            m_block.annotations.reserve(m_block.annotations.size() + kQueueGrowth);
        m_block.annotations.push_back(std::move(a));
        return true;
    }

    edf_handle_block &m_block;
    int m_mode;
    std::string m_fault;
    long long m_subsecond = 0;
    long long m_previous = 0;
};

// Returns 0, EDF_ERR_FORMAT (with its reason in why) or EDF_ERROR (memory).
int edf_scan_annotations(edf_handle_block &b, int mode, long long *subsecond, std::string *why)
{
    *subsecond = 0;
    // Plain files have no annotation signals, and a file without complete records has nothing to
    // scan. Both count as success.
    if (b.annotationOffsets.empty() || b.records == 0)
        return 0;
    const long long spanStart = b.annotationOffsets.front();
    // From the start of the first annotation signal to the end of the last one. Ordinary signals
    // that lie between them are read along and ignored.
    const long long spanBytes = b.annotationOffsets.back() + b.annotationSizes.back() - spanStart;
    const long long records = mode == EDF_ANNOTATIONS_NONE ? 1 : b.records;
    AnnotationScanner scanner(b, mode);
    try {
        const bool ok = forEachRecordSpanOnly(b, 0, records, spanStart, spanBytes,
                                          [&](long long record, const unsigned char *span) {
                                              return scanner.scanRecord(record, span, spanStart);
                                          });
        // scanRecord() leaves a reason behind whenever it refuses a record, so an empty one means
        // that the bytes could not be read.
        if (!ok) {
            *why = scanner.fault().empty() ? reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the data records cannot be read")) : scanner.fault();
            return EDF_ERR_FORMAT;
        }
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    *subsecond = scanner.subsecond();
    return 0;
}

void fillSignalInfo(const edf_handle_block &b, edf_file_info_struct *info)
{
    for (std::size_t i = 0; i < b.signals.size(); ++i) {
        const SignalBlock &s = b.signals[i];
        edf_signal_info_struct &out = info->signal_info[i];
        // Texts shorter than their field in the file arrive with the spaces that fill it, since
        // the parser keeps the full width.
        auto copy = [](char *to, std::size_t size, const std::string &from) {
            copyText(to, size, reinterpret_cast<const unsigned char *>(from.data()), from.size());
        };
        copy(out.label, sizeof out.label, s.label);
        copy(out.physical_dimension, sizeof out.physical_dimension, s.unit);
        copy(out.prefilter, sizeof out.prefilter, s.prefilter);
        copy(out.transducer, sizeof out.transducer, s.transducer);
        // Based on the records that can be read, not on the number the header declares.
        out.samples_in_file = static_cast<long long>(s.samplesPerRecord) * b.records;
        out.physical_max = s.physicalMax;
        out.physical_min = s.physicalMin;
        out.digital_max = s.digitalMax;
        out.digital_min = s.digitalMin;
        out.samples_per_record = s.samplesPerRecord;
    }
}

int failOpen(edf_file_info_struct *info, int code)
{
    // When opening fails, the return value is -1 and file_type carries the error code.
    info->file_type = code;
    return -1;
}

} // namespace

// ---- writing: public functions -------------------------------------------------

int edf_open_for_writing(const char *path, int kind, int signalCount)
{
    const auto locked = lockTable();
    if (kind != EDF_KIND_EDFPLUS && kind != EDF_KIND_BDFPLUS)
        return EDF_ERR_FILE_KIND;
    auto &table = edf_handle_table();
    if (table.openCount >= EDF_MAX_HANDLES)
        return EDF_ERR_TOO_MANY_FILES;
    if (!path)
        return EDF_ERR_CANNOT_OPEN;
    // This has to be asked before the file is opened below, because opening with "w+b" empties a
    // file that exists, even one being written through another handle.
    if (pathInUse(path))
        return EDF_ERR_ALREADY_OPEN;
    if (signalCount > EDF_MAX_SIGNALS || signalCount < 0)
        return EDF_ERR_SIGNAL_COUNT;
    std::unique_ptr<edf_handle_block> block;
    try {
        block = std::make_unique<edf_handle_block>();
        // The memory is obtained before the file is opened, so running out of it does not touch a
        // file already at that path.
        block->signals.resize(std::size_t(signalCount));
        block->path.assign(path, std::min(std::strlen(path), kMaxPathBytes));
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    const int handle = freeSlot();
    if (handle < 0)
        return EDF_ERR_TOO_MANY_FILES;
    // Read access too: annotations left over at close are fitted into the
    // records already written.
    block->file = std::fopen(path, "w+b");
    if (!block->file)
        return EDF_ERR_CANNOT_OPEN;
    // Whole records are handed over and must reach the file at once: a
    // stream buffer would only split each into several writes.
    std::setvbuf(block->file, nullptr, _IONBF, 0);
    block->writing = true;
    block->bdf = kind == EDF_KIND_BDFPLUS;
    block->plus = true;
    block->signalCount = signalCount;
    block->annotationSignalCount = 1;
    // The block enters the table as the last step. The returns before it destroy the block and
    // leave the table as it was.
    table.slots[handle] = std::move(block);
    ++table.openCount;
    return handle;
}

int edf_set_annotation_signal_count(int handle, int count)
{
    edf_handle_block *block = settableBlock(handle);
    // At least one is needed, because each record states its start in the first annotation signal.
    // Whether all signals together stay within the limit is checked with the header.
    if (!block || count < 1 || count > EDF_MAX_ANNOTATION_SIGNALS)
        return EDF_ERROR;
    block->annotationSignalCount = count;
    return 0;
}

int edf_set_annotation_signal_bytes(int handle, int bytes)
{
    edf_handle_block *block = settableBlock(handle);
    // The bytes have to make whole samples: multiples of 2 in EDF and of 3 in BDF. The lower limit
    // guarantees room for the time keeping, which is copied in without a check.
    if (!block || bytes < kAnnotationSignalBytes || bytes > kMaxEdfRecordBytes
        || bytes % block->sampleBytes() != 0)
        return EDF_ERROR;
    block->annotationBytes = bytes;
    return 0;
}

int edf_set_datarecord_duration(int handle, long long duration)
{
    edf_handle_block *block = settableBlock(handle);
    // The header field holds 8 characters.
    if (!block || duration < 1 || formatTimeUnits(duration).size() > 8)
        return EDF_ERROR;
    block->recordUnits = duration;
    return 0;
}

// This and the other text setters work until the header is written and may be called in any order;
// a later call replaces the text. How much of each text gets into the file is decided in
// patientField() and recordingField(), where the texts share 80 bytes.
int edf_set_patient_code_text(int handle, const char *text)
{
    return setText(handle, &edf_handle_block::patientCode, text);
}

int edf_set_patient_name_text(int handle, const char *text)
{
    return setText(handle, &edf_handle_block::patientName, text);
}

int edf_set_patient_extra_text(int handle, const char *text)
{
    return setText(handle, &edf_handle_block::patientExtra, text);
}

int edf_set_admin_code_text(int handle, const char *text)
{
    return setText(handle, &edf_handle_block::adminCode, text);
}

int edf_set_equipment_text(int handle, const char *text)
{
    return setText(handle, &edf_handle_block::equipment, text);
}

int edf_set_technician_text(int handle, const char *text)
{
    return setText(handle, &edf_handle_block::technician, text);
}

int edf_set_recording_extra_text(int handle, const char *text)
{
    return setText(handle, &edf_handle_block::recordingExtra, text);
}

int edf_set_birth_date(int handle, int year, int month, int day)
{
    edf_handle_block *block = settableBlock(handle);
    if (!block || year < 1800 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31)
        return EDF_ERROR;
    char text[16];
    // patientField() just asks whether this text is empty, to learn if a birth date was set; the
    // date it writes comes from the three numbers.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    block->birthDate = text;
    block->birthYear = year;
    block->birthMonth = month;
    block->birthDay = day;
    return 0;
}

int edf_set_patient_sex(int handle, int sex)
{
    edf_handle_block *block = settableBlock(handle);
    if (!block || (sex != 0 && sex != 1))
        return EDF_ERROR;
    // 1 stands for male and 0 for female. Without a call the field keeps its zero byte, which is
    // written as 'X'.
    block->sex = sex == 1 ? 'M' : 'F';
    return 0;
}

int edf_set_start_date_time(int handle, int year, int month, int day, int hour, int minute, int second)
{
    edf_handle_block *block = settableBlock(handle);
    // These are the hundred years that the two digits in the header can tell apart.
    if (!block || year < 1985 || year > 2084 || month < 1 || month > 12 || day < 1 || day > 31
        || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return EDF_ERROR;
    block->startYear = year;
    block->startMonth = month;
    block->startDay = day;
    block->startHour = hour;
    block->startMinute = minute;
    block->startSecond = second;
    return 0;
}

int edf_set_signal_label(int handle, int signal, const char *text)
{
    if (!text)
        return EDF_ERROR;
    std::string label = cutText(text, kLabelWidth);
    edf_trim_spaces(label);
    // With such a label the reader would take the samples for annotations. The trimmed text is
    // tested, so spaces in front do not hide it.
    if (label.compare(0, 15, "EDF Annotations") == 0 || label.compare(0, 15, "BDF Annotations") == 0)
        return EDF_ERROR;
    return setSignalText(handle, signal, &SignalBlock::label, text, kLabelWidth);
}

int edf_set_signal_unit(int handle, int signal, const char *text)
{
    return setSignalText(handle, signal, &SignalBlock::unit, text, kUnitWidth);
}

int edf_set_signal_prefilter(int handle, int signal, const char *text)
{
    return setSignalText(handle, signal, &SignalBlock::prefilter, text, kPrefilterWidth);
}

int edf_set_signal_transducer(int handle, int signal, const char *text)
{
    return setSignalText(handle, signal, &SignalBlock::transducer, text, kTransducerWidth);
}

// A limit that is not a number would make the whole file unreadable.
int edf_set_signal_physical_min(int handle, int signal, double value)
{
    SignalBlock *s = settableSignal(handle, signal);
    if (!s || !std::isfinite(value))
        return EDF_ERROR;
    s->physicalMin = value;
    return 0;
}

int edf_set_signal_physical_max(int handle, int signal, double value)
{
    SignalBlock *s = settableSignal(handle, signal);
    if (!s || !std::isfinite(value))
        return EDF_ERROR;
    s->physicalMax = value;
    return 0;
}

int edf_set_signal_digital_min(int handle, int signal, int value)
{
    SignalBlock *s = settableSignal(handle, signal);
    // settableSignal() has just found the block, so writingBlock() cannot be null here. Minimum
    // and maximum may be set in either order; edf_emit_header() compares them.
    if (!s || value < (writingBlock(handle)->bdf ? -8388608 : -32768))
        return EDF_ERROR;
    s->digitalMin = value;
    return 0;
}

int edf_set_signal_digital_max(int handle, int signal, int value)
{
    SignalBlock *s = settableSignal(handle, signal);
    if (!s || value > (writingBlock(handle)->bdf ? 8388607 : 32767))
        return EDF_ERROR;
    s->digitalMax = value;
    return 0;
}

int edf_set_signal_sample_rate(int handle, int signal, int samplesPerRecord)
{
    SignalBlock *s = settableSignal(handle, signal);
    // The number counts samples in one data record, not in a second: at 1000 Hz and records of
    // 0.25 s it is 250.
    if (!s || samplesPerRecord < 1)
        return EDF_ERROR;
    s->samplesPerRecord = samplesPerRecord;
    return 0;
}

int edf_write_signal_record(int handle, const double *samples)
{
    // One call delivers one record's worth of a single signal, samplesPerRecord values, and the
    // calls go round the signals in order. A file without ordinary signals has nothing to deliver
    // and is refused.
    edf_handle_block *block = writingBlock(handle);
    if (!block || block->signalCount < 1 || !samples)
        return EDF_ERROR;
    // The first call fixes the settings. If the header is refused, writeFailed stays false,
    // because nothing is wrong with the file yet.
    if (!block->headerWritten) {
        const int result = edf_emit_header(*block);
        if (result != 0)
            return result;
    }
    const int result = writeSignalSamples(*block, samples);
    // Remembered for closing, which then adds no further record but cuts the file back to what is
    // complete.
    if (result != 0)
        block->writeFailed = true;
    return result;
}

int edf_encode_signal_samples(int handle, int signal, const double *samples, int count, unsigned char *out)
{
    // Encodes samples the way a record would hold them, without touching the file or the record
    // being built. The header must be written first, since the scale is worked out there. out
    // needs room for count times 2 or 3 bytes.
    edf_handle_block *block = writingBlock(handle);
    if (!block || !block->headerWritten || signal < 0 || signal >= block->signalCount || count < 0
        || (count > 0 && (!samples || !out)))
        return -1;
    // A copy is changed, not the signal: the encoder takes its number of samples from
    // samplesPerRecord.
    SignalBlock s = block->signals[std::size_t(signal)];
    s.samplesPerRecord = count;
    if (CpuFeatures::avx())
        storeSamplesAvx(s, samples, block->sampleBytes(), out);
    else
        storeSamples(s, samples, block->sampleBytes(), out);
    return 0;
}

int edf_queue_annotation(int handle, long long onset, long long duration, const char *text)
{
    edf_handle_block *block = writingBlock(handle);
    // Onset and duration arrive in units of 100 microseconds and are multiplied by 100 below;
    // larger values would overflow.
    constexpr long long kMaxTime = std::numeric_limits<long long>::max() / 100;
    if (!block || onset < 0 || onset > kMaxTime || duration > kMaxTime)
        return EDF_ERROR;
    edf_queued_annotation a{};
    a.onset = onset * 100;
    // An onset of 15000 becomes 1500000 microseconds and is written as "+1.500000". A negative
    // duration stays negative, the sign for none.
    a.duration = duration > 0 ? duration * 100 : duration;
    if (text) {
        const std::size_t length = utf8CutLength(text, std::strlen(text), kQueuedTextBytes);
        std::memcpy(a.text, text, length);
        a.text[length] = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(a.text[i]);
            // The bytes 0x14, 0x15 and 0 structure the annotation lists; inside a text they would
            // break the list for the reader. The other control characters are replaced along with
            // them.
            if (c < 32 || c == 127)
                a.text[i] = '.';
        }
    }
    try {
        // Nothing is written yet: the annotation goes out with the next record that has room, or
        // when the file is closed.
        block->queue.push_back(a);
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    return 0;
}

int edf_close_handle(int handle)
{
    return edf_close_writing(handle, nullptr);
}

int edf_close_writing(int handle, long long *unwrittenAnnotations)
{
    const auto locked = lockTable();
    if (unwrittenAnnotations)
        *unwrittenAnnotations = 0;
    edf_handle_block *block = blockFor(handle);
    // An unused handle is an error, but the count of unwritten annotations has been set to 0
    // before that.
    if (!block)
        return EDF_ERROR;
    if (block->writing)
        return closeWriting(handle, *block, unwrittenAnnotations);
    releaseSlot(handle);
    return 0;
}

// ---- reading: public functions -------------------------------------------------

int edf_open_for_reading(const char *path, edf_file_info_struct *info, int annotationMode)
{
    if (!info)
        return -1;
    // Cleared first, so a caller finds no old values, whatever the outcome; the handle is set to
    // -1 because 0 is a valid one.
    std::memset(static_cast<void *>(info), 0, sizeof *info);
    info->handle = -1;
    if (annotationMode < EDF_ANNOTATIONS_NONE || annotationMode > EDF_ANNOTATIONS_ALL)
        return failOpen(info, EDF_ERR_ANNOTATION_MODE);
    auto &table = edf_handle_table();
    std::unique_ptr<edf_handle_block> block;
    int handle = -1;
    {
        // The slot and the path are taken under the lock, the file is read
        // without it: reading a day-long EDF+ file's annotations takes most
        // of a second, which another thread opening or closing a file of its
        // own must not wait for.
        const auto locked = lockTable();
        if (table.openCount >= EDF_MAX_HANDLES)
            return failOpen(info, EDF_ERR_TOO_MANY_FILES);
        if (!path)
            return failOpen(info, EDF_ERR_CANNOT_OPEN);
        if (pathInUse(path))
            return failOpen(info, EDF_ERR_ALREADY_OPEN);
        handle = freeSlot();
        if (handle < 0)
            return failOpen(info, EDF_ERR_TOO_MANY_FILES);
        std::unique_ptr<edf_handle_block> reserved;
        try {
            block = std::make_unique<edf_handle_block>();
            block->path.assign(path, std::min(std::strlen(path), kMaxPathBytes));
            reserved = std::make_unique<edf_handle_block>();
            reserved->path = block->path;
        } catch (const std::bad_alloc &) {
            return failOpen(info, EDF_ERROR);
        }
        // Until the file is read, a stand-in without a file holds the slot
        // and the path; nobody has its handle yet.
        table.slots[handle] = std::move(reserved);
        ++table.openCount;
    }
    // For failures after the slot was reserved: it gives the slot back and frees the path. The
    // lock was released in the meantime and is taken again, and the block with its file is
    // destroyed when the function returns.
    const auto fail = [info, handle](int code) {
        const auto locked = lockTable();
        releaseSlot(handle);
        return failOpen(info, code);
    };

    std::string kind;
    block->file = openRegularFile(path, false, &kind);
    if (!block->file) {
        if (kind.empty()) {
            // The system's reason: a file the user may not read is no
            // missing file.
            putReason(info->error_text, sizeof info->error_text, std::strerror(errno));
            return fail(EDF_ERR_CANNOT_OPEN);
        }
        putReason(info->error_text, sizeof info->error_text, kind);
        return fail(EDF_ERR_NOT_A_FILE);
    }

    ParsedHeader parsed;
    int result = edf_parse_header(*block, info, &parsed);
    // The header of a discontinuous file is checked in full, but the file is not opened: the
    // reading functions compute a sample's record from its position, which needs records without
    // gaps in time.
    if (result == 0 && parsed.discontinuous)
        result = EDF_ERR_DISCONTINUOUS;
    long long subsecond = 0;
    if (result == 0 && block->plus)
        result = edf_scan_annotations(*block, annotationMode, &subsecond, &parsed.why);
    // The parser may have filled in part of info before it failed, so all of it is cleared again.
    // A discontinuous file or a lack of memory is told by the code alone, without a text.
    if (result != 0) {
        std::memset(static_cast<void *>(info), 0, sizeof *info);
        info->handle = -1;
        if (result == EDF_ERR_FORMAT || result == EDF_ERR_READ)
            putReason(info->error_text, sizeof info->error_text, parsed.why);
        return fail(result);
    }

    info->handle = handle;
    info->file_type = block->bdf ? (block->plus ? EDF_TYPE_BDFPLUS : EDF_TYPE_BDF)
                                 : (block->plus ? EDF_TYPE_EDFPLUS : EDF_TYPE_EDF);
    info->signal_count = block->signalCount;
    info->record_duration = block->recordDuration;
    info->data_records = block->records;
    info->declared_records = parsed.declaredRecords;
    // The time covered by the records that can be read, in units of 100 ns.
    info->file_duration = block->recordDuration * block->records;
    info->start_subsecond = subsecond;
    info->annotation_count = static_cast<long long>(block->annotations.size());
    info->annotation_signal_count = block->plus ? block->annotationSignalCount : 0;
    info->annotation_signal_bytes = block->annotationSizes.empty()
        ? 0 : *std::max_element(block->annotationSizes.begin(), block->annotationSizes.end());
    info->file_cut = parsed.cut ? 1 : 0;
    fillSignalInfo(*block, info);
    const auto locked = lockTable();
    table.slots[handle] = std::move(block);
    return 0;
}

namespace {

// How many of the records beyond the declared ones are whole: each must carry
// the time keeping that follows its predecessor and well-formed annotations,
// so a tail of zeros left by a lost write is not counted as data. Records up
// to the declared count are checked too; a fault among them is the file's
// own, and no repair can mend it (why tells where).
int countSoundRecords(edf_handle_block &b, long long declared, long long *sound, std::string *why)
{
    *sound = b.records;
    // Plain files have no time keeping to check, so all records that are complete by size count.
    if (b.annotationOffsets.empty())
        return 0;
    const long long spanStart = b.annotationOffsets.front();
    const long long spanBytes = b.annotationOffsets.back() + b.annotationSizes.back() - spanStart;
    AnnotationScanner scanner(b, EDF_ANNOTATIONS_ALL);
    long long scanned = 0;
    try {
        // The result of the walk is not needed: scanned tells how far it came, and where it
        // stopped decides what that means.
        forEachRecordSpanOnly(b, 0, b.records, spanStart, spanBytes, [&](long long record, const unsigned char *span) {
            if (!scanner.scanRecord(record, span, spanStart))
                return false;
            scanned = record + 1;
            return true;
        });
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    // The scanner stored the annotations on the way; the repair has no use for them.
    b.annotations.clear();
    // With 50 declared and 60 on disk, a fault in the 54th record leaves scanned at 53, and 53
    // records are kept. A fault in the 21st is an error. If just 40 are on disk and all are good,
    // scanned equals b.records and 40 are kept. An unknown count demands at least one good record.
    if (scanned < std::max(declared, 1LL) && scanned < b.records) {
        *why = scanner.fault().empty() ? reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the data records cannot be read")) : scanner.fault();
        return EDF_ERR_FORMAT;
    }
    *sound = scanned;
    return 0;
}

bool syncFile(std::FILE *file)
{
#ifdef _WIN32
    return std::fflush(file) == 0;
#else
    // fflush() hands the bytes to the system, and fsync() waits until they are on the disk, so the
    // cut and the new count reach it in that order.
    return std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
#endif
}

bool cutFile(std::FILE *file, long long bytes)
{
#ifdef _WIN32
    return _chsize_s(_fileno(file), bytes) == 0;
#else
    return ::ftruncate(fileno(file), static_cast<off_t>(bytes)) == 0;
#endif
}

} // namespace

int edf_repair_record_count(const char *path, edf_repair_struct *result)
{
    // Held for the whole repair, so no other thread can open the file through this layer while its
    // size and count are being changed.
    const auto locked = lockTable();
    if (!result)
        return EDF_ERROR;
    std::memset(static_cast<void *>(result), 0, sizeof *result);
    if (!path)
        return EDF_ERR_CANNOT_OPEN;
    // A file open here is still being written or read: its size moves.
    if (pathInUse(path))
        return EDF_ERR_ALREADY_OPEN;
    auto fail = [result](int code, const std::string &why) {
        putReason(result->error_text, sizeof result->error_text, why);
        return code;
    };
    std::unique_ptr<edf_handle_block> block;
    std::unique_ptr<edf_file_info_struct> info;
    try {
        block = std::make_unique<edf_handle_block>();
        info = std::make_unique<edf_file_info_struct>();
    } catch (const std::bad_alloc &) {
        return EDF_ERROR;
    }
    std::string kind;
    block->file = openRegularFile(path, true, &kind);
    if (!block->file) {
        // The system's reason: a read-only file or folder is no missing one.
        if (kind.empty())
            return fail(EDF_ERR_CANNOT_OPEN, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the file cannot be opened for writing: %1"),
                                                       std::string(std::strerror(errno))));
        return fail(EDF_ERR_NOT_A_FILE, kind);
    }
    ParsedHeader parsed;
    const int parsedResult = edf_parse_header(*block, info.get(), &parsed);
    if (parsedResult != 0)
        return fail(parsedResult, parsed.why);
    edf_handle_block &b = *block;
    result->declared_records = parsed.declaredRecords;
    // Counted from the size alone, without regard to the declared number. A part of a record at
    // the end is dropped by the division.
    const long long onDisk = b.recordBytes > 0 && parsed.fileBytes > b.headerBytes
                                 ? (parsed.fileBytes - b.headerBytes) / b.recordBytes
                                 : 0;
    result->complete_records = parsed.declaredRecords;
    // Header and size agree, so nothing is written; repaired stays 0, and complete_records gives
    // the declared number.
    if (parsed.declaredRecords >= 1 && parsed.fileBytes == b.headerBytes + parsed.declaredRecords * b.recordBytes)
        return 0;
    // The parser limited the records to the declared number; the repair is after those beyond it
    // as well.
    b.records = onDisk;
    long long sound = 0;
    std::string why;
    const int scanned = countSoundRecords(b, parsed.declaredRecords, &sound, &why);
    if (scanned != 0)
        return fail(scanned, why);
    result->complete_records = sound;
    if (sound < 1)
        return fail(EDF_ERR_FORMAT, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the file holds no complete data record")));
    if (sound >= 100000000)
        return fail(EDF_ERR_FORMAT, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the file holds more data records than its header can count")));
    const long long keep = b.headerBytes + sound * b.recordBytes;
    std::string count = integerText(sound);
    // The count takes the whole field, so nothing of the old number is left behind a shorter one.
    count.resize(kNumberWidth, ' ');
    // The tail goes first: should the repair itself be stopped, the file is
    // no worse than before and the next repair finds the same records.
    if (!cutFile(b.file, keep) || !syncFile(b.file) || !writeAt(b.file, kRecordCountAt, count.data(), count.size())
        || !syncFile(b.file))
        return fail(EDF_ERROR, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the file cannot be written: %1"), std::string(std::strerror(errno))));
    // Closed by hand and not by the destructor, because a failure here means that the repair may
    // not have reached the file.
    const int closed = std::fclose(b.file);
    b.file = nullptr;
    if (closed != 0)
        return fail(EDF_ERROR, reason(QT_TRANSLATE_NOOP("EdfFileLayer", "the file cannot be written: %1"), std::string(std::strerror(errno))));
    // repaired is set as the last step, so it is 1 only when the file was cut, counted and closed
    // without an error.
    result->bytes_cut = parsed.fileBytes - keep;
    result->repaired = 1;
    return 0;
}

void edf_set_record_written_hook(edf_record_written_hook hook)
{
    recordWrittenHook() = hook;
}

void edf_set_read_hook(edf_read_hook hook)
{
    readHook().store(hook);
}

void edf_note_read(long long bytes)
{
    // Loaded once into a local variable, so the hook that was tested is the one called, even if
    // another thread clears it in between.
    if (const edf_read_hook hook = readHook().load(std::memory_order_relaxed))
        hook(bytes);
}

// Reads the next count samples of one signal as physical values and returns how many came: fewer
// near the end of the signal, 0 at the end and -1 for a failure. Each signal has its own position,
// so signals can be read in any order and at different speeds.
int edf_read_signal_physical(int handle, int signal, int count, double *buffer)
{
    edf_handle_block *block = readingBlock(handle);
    if (!block || signal < 0 || signal >= block->signalCount || count < 0 || !buffer)
        return -1;
    if (count == 0)
        return 0;
    SignalBlock &s = block->signals[std::size_t(signal)];
    const long long total = static_cast<long long>(s.samplesPerRecord) * block->records;
    const long long wanted = std::min(static_cast<long long>(count), total - s.position);
    if (wanted <= 0)
        return 0;
    const int width = block->sampleBytes();
    const long long perRecord = s.samplesPerRecord;
    // With 250 samples per record, position 600 and 300 wanted, records 2 and 3 are read, since
    // 899 / 250 is 3.
    const long long firstRecord = s.position / perRecord;
    const long long lastRecord = (s.position + wanted - 1) / perRecord;
    long long position = s.position;
    long long delivered = 0;
    const bool ok = forEachRecordSpan(
        *block, firstRecord, lastRecord - firstRecord + 1, s.recordOffset, perRecord * width,
        [&](long long record, const unsigned char *bytes) {
            // In that example record 2 starts at sample 500, so 100 samples are skipped and 150
            // taken; record 3 gives the remaining 150 from its start.
            const long long within = position - record * perRecord;
            const long long n = std::min(perRecord - within, wanted - delivered);
            if (width == 3)
                decodeSamples<3>(s, bytes + within * 3, int(n), buffer + delivered);
            else
                decodeSamples<2>(s, bytes + within * 2, int(n), buffer + delivered);
            delivered += n;
            position += n;
            return true;
        });
    if (!ok)
        return -1;
    // The position moves on after everything was read. A failed read leaves it, so the same
    // samples can be asked for again, though the buffer may already be partly filled.
    s.position += wanted;
    return int(wanted);
}

int edf_get_record_layout(int handle, edf_record_layout_struct *layout)
{
    edf_handle_block *block = readingBlock(handle);
    if (!block || !layout)
        return -1;
    // Copies all that is needed to find and decode samples, so a caller can read the records
    // itself and pass them to edf_decode_signal() without the handle.
    layout->header_bytes = block->headerBytes;
    layout->record_bytes = block->recordBytes;
    layout->records = block->records;
    layout->sample_bytes = block->sampleBytes();
    layout->signal_count = block->signalCount;
    for (int i = 0; i < block->signalCount; ++i) {
        const SignalBlock &s = block->signals[std::size_t(i)];
        edf_signal_layout_struct &to = layout->signal_layout[i];
        to.record_offset = s.recordOffset;
        to.samples_per_record = s.samplesPerRecord;
        to.digital_min = s.digitalMin;
        to.digital_max = s.digitalMax;
        to.bit_value = s.bitValue;
        to.offset = s.offset;
    }
    return 0;
}

void edf_decode_signal(const edf_record_layout_struct *layout, int signal, const unsigned char *record,
                       double *out)
{
    // Works from its arguments alone and touches no shared state, so several threads can decode at
    // once. Nothing is checked: the signal has to exist in the layout, record must point to a
    // whole record, and out needs room for the signal's samples_per_record values.
    const edf_signal_layout_struct &s = layout->signal_layout[signal];
    const unsigned char *from = record + s.record_offset;
    if (layout->sample_bytes == 3)
        decodeSamples<3>(s.digital_min, s.digital_max, s.offset, s.bit_value, from, s.samples_per_record, out);
    else
        decodeSamples<2>(s.digital_min, s.digital_max, s.offset, s.bit_value, from, s.samples_per_record, out);
}

long long edf_seek_signal(int handle, int signal, long long offset, int whence)
{
    edf_handle_block *block = readingBlock(handle);
    if (!block || signal < 0 || signal >= block->signalCount)
        return -1;
    SignalBlock &s = block->signals[std::size_t(signal)];
    const long long total = static_cast<long long>(s.samplesPerRecord) * block->records;
    long long base = 0;
    // 0, 1 and 2 mean from the start, from the current position and from the end, as with fseek().
    // No byte of the file is touched.
    if (whence == 1)
        base = s.position;
    else if (whence == 2)
        base = total;
    else if (whence != 0)
        return -1;
    long long position = 0;
    // The two tests find out before the addition whether it would overflow, and use the end or the
    // start in its place.
    if (offset > 0 && base > std::numeric_limits<long long>::max() - offset)
        position = total;
    else if (offset < 0 && base < std::numeric_limits<long long>::min() - offset)
        position = 0;
    else
        position = base + offset;
    // A target outside the signal stops at its edge: with 1000 samples, going 200 forward from 900
    // ends at 1000. The caller learns the real position from the return value.
    s.position = std::clamp(position, 0LL, total);
    return s.position;
}

int edf_read_annotation_entry(int handle, long long index, edf_annotation_struct *annotation)
{
    if (!annotation)
        return -1;
    // Cleared before the checks, so an index outside the list leaves an empty entry and not the
    // one read before.
    std::memset(static_cast<void *>(annotation), 0, sizeof *annotation);
    edf_handle_block *block = readingBlock(handle);
    if (!block || index < 0 || index >= static_cast<long long>(block->annotations.size()))
        return -1;
    const StoredAnnotation &a = block->annotations[std::size_t(index)];
    // In units of 100 ns from the start of the first record. Without a duration in the file the
    // next field is EDF_NO_DURATION and the duration text is empty.
    annotation->onset = a.onset;
    annotation->duration = a.duration;
    copyText(annotation->duration_text, sizeof annotation->duration_text,
             reinterpret_cast<const unsigned char *>(a.durationText.data()), a.durationText.size());
    copyText(annotation->annotation, sizeof annotation->annotation,
             reinterpret_cast<const unsigned char *>(a.text.data()), a.text.size());
    return 0;
}
