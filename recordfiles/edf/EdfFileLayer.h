#pragma once

// The EDF+/BDF+ file layer: a C-style library over the C runtime's stream
// functions. Every function takes an integer handle (0 to 63), returns 0 or a
// small negative code and never throws. Reading and writing share one
// process-wide table of 64 handles; opening and closing lock it, so a handle
// may be opened, used and closed on any one thread (the GUI thread's files
// beside a file a worker writes), but never used by two threads at once.
//
// Times handed out by the reading side are in units of 100 ns; the writing side
// takes annotation times in units of 0.1 ms. Samples are physical values
// (for example uV); the program's own files hold them negated, which is the
// business of the classes above this layer.

#define EDF_MAX_HANDLES 64
#define EDF_MAX_SIGNALS 640
#define EDF_MAX_ANNOTATION_SIGNALS 64
#define EDF_MAX_ANNOTATION_TEXT 512

// 100 ns units per second, and the duration of an annotation that has none.
#define EDF_TIME_UNITS_PER_SECOND 10000000LL
#define EDF_NO_DURATION (-10000000LL)

// File kinds for edf_open_for_writing.
#define EDF_KIND_EDFPLUS 1
#define EDF_KIND_BDFPLUS 3

// File types reported by edf_open_for_reading.
#define EDF_TYPE_EDF 0
#define EDF_TYPE_EDFPLUS 1
#define EDF_TYPE_BDF 2
#define EDF_TYPE_BDFPLUS 3

// Annotation modes for edf_open_for_reading.
#define EDF_ANNOTATIONS_NONE 0          // only the first record's time keeping
#define EDF_ANNOTATIONS_UNTIL_END 1     // skips the rest of a record after "Recording ends"
#define EDF_ANNOTATIONS_ALL 2

// Result codes.
#define EDF_ERROR (-1)                      // bad handle, wrong mode, refused value, no memory, failed write
#define EDF_ERR_CANNOT_OPEN (-2)            // the file cannot be created or opened
#define EDF_ERR_FORMAT (-3)                 // format error in the header or the annotations
#define EDF_ERR_TOO_MANY_FILES (-4)         // 64 files open
#define EDF_ERR_READ (-5)                   // the file is shorter than its header
#define EDF_ERR_ALREADY_OPEN (-6)           // the path is open in this layer
#define EDF_ERR_FILE_KIND (-7)              // kind other than EDF_KIND_EDFPLUS or EDF_KIND_BDFPLUS
#define EDF_ERR_SIGNAL_COUNT (-9)           // more than 640 ordinary signals, or a negative count
#define EDF_ERR_DISCONTINUOUS (-10)         // EDF+D and BDF+D files are not read
#define EDF_ERR_ANNOTATION_MODE (-11)       // annotation mode outside 0 to 2
#define EDF_ERR_NOT_A_FILE (-12)            // a folder, FIFO, device or socket (named in error_text)
#define EDF_ERR_NEGATIVE_SIGNALS (-20)
#define EDF_ERR_TOO_MANY_SIGNALS (-21)      // ordinary plus annotation signals above 640
#define EDF_ERR_SAMPLES_PER_RECORD (-22)    // a signal with fewer than 1 sample per record
#define EDF_ERR_DIGITAL_EQUAL (-23)
#define EDF_ERR_DIGITAL_ORDER (-24)         // digital maximum below digital minimum
#define EDF_ERR_PHYSICAL_EQUAL (-25)
#define EDF_ERR_RECORD_TOO_LARGE (-26)      // above 10,485,760 bytes (EDF) or 15,728,640 bytes (BDF)
#define EDF_ERR_ANNOTATIONS_NOT_WRITTEN (-27) // closed complete, but some annotations found no room

// One ordinary signal of a file open for reading. Texts are NUL-terminated
// and keep the spaces of the header.
struct edf_signal_info_struct
{
    char label[17];
    long long samples_in_file;          // samples per record x records
    double physical_max;
    double physical_min;
    int digital_max;
    int digital_min;
    int samples_per_record;
    char physical_dimension[9];
    char prefilter[81];
    char transducer[81];
};

// Filled by edf_open_for_reading; every field is zero or empty first.
struct edf_file_info_struct
{
    int handle;                         // -1 until opened
    int file_type;                      // EDF_TYPE_*, or the error code on failure
    int signal_count;                   // ordinary signals; annotation signals excluded
    long long file_duration;            // 100 ns
    int start_day;
    int start_month;
    int start_year;                     // 85-99 give 1985-1999, 00-84 give 2000-2084
    long long start_subsecond;          // 100 ns, from the first time-keeping list (EDF+, BDF+)
    int start_second;
    int start_minute;
    int start_hour;
    char patient[81];                   // raw field, plain EDF and BDF only
    char recording[81];                 // raw field, plain EDF and BDF only
    char patient_code[81];              // this and the following texts: EDF+ and BDF+ only
    char sex[16];                       // "Male", "Female" or empty
    char gender[16];                    // the same text as sex
    char birth_date[16];                // for example "05 mar 1980", or empty
    int birth_day;
    int birth_month;
    int birth_year;
    char patient_name[81];
    char patient_additional[81];
    char admin_code[81];
    char technician[81];
    char equipment[81];
    char recording_additional[81];
    long long record_duration;          // 100 ns
    long long data_records;             // the complete records read
    long long declared_records;         // as the header counts them; -1 when it does not
    long long annotation_count;
    int annotation_signal_count;        // "EDF Annotations" / "BDF Annotations" signals (EDF+, BDF+)
    int annotation_signal_bytes;        // bytes of the largest of them in a data record
    int file_cut;                       // 1 when the file ends before its last declared record or
                                        // its writer never finished: its complete records are read
    char error_text[512];               // why a file was refused (format error, short file, not a
                                        // regular file), else empty; UTF-8 in the interface language
    edf_signal_info_struct signal_info[EDF_MAX_SIGNALS];
};

// One annotation of a file open for reading.
struct edf_annotation_struct
{
    long long onset;                    // 100 ns from the start, its sub-second part subtracted
    long long duration;                 // 100 ns, EDF_NO_DURATION when the annotation has none
    char duration_text[20];
    char annotation[EDF_MAX_ANNOTATION_TEXT + 1]; // UTF-8 as stored in the file
};

// ---- Writing ---------------------------------------------------------------
// Open a file, set the header fields, then write records: one
// edf_write_signal_record call per ordinary signal, in signal order, each with
// that signal's samples per record. Every setter is refused (-1) once the first
// record has been started. Records last 1 second unless set otherwise. Each
// record reaches the file in one write, with its annotations, once its last
// signal is given, and the header's record count follows, so a file whose
// writer dies holds every complete record and the annotations they carry.

// Creates or truncates path. Returns the handle, or EDF_ERR_FILE_KIND,
// EDF_ERR_TOO_MANY_FILES, EDF_ERR_ALREADY_OPEN, EDF_ERR_SIGNAL_COUNT, EDF_ERROR
// or EDF_ERR_CANNOT_OPEN.
int edf_open_for_writing(const char *path, int kind, int signalCount);

int edf_set_annotation_signal_count(int handle, int count);        // 1 to 64, default 1
// Bytes of each annotation signal in every record: at least 120 (the default,
// room for the time keeping and one annotation of the longest text) and a
// whole number of samples (2 bytes EDF+, 3 bytes BDF+).
int edf_set_annotation_signal_bytes(int handle, int bytes);
// Duration of a data record in units of 100 ns, default 1 s; refused when
// its decimal text in seconds ("0.3") does not fit the header's 8 characters.
// Files of the program keep 1 s; copies of foreign files keep their records.
int edf_set_datarecord_duration(int handle, long long duration);

// Texts in the caller's 8-bit encoding; bytes 127 to 255 reach the header as
// ASCII look-alikes of Windows-1252 letters. Kept up to 80 bytes, trimmed.
int edf_set_patient_code_text(int handle, const char *text);
int edf_set_patient_name_text(int handle, const char *text);
int edf_set_patient_extra_text(int handle, const char *text);
int edf_set_admin_code_text(int handle, const char *text);
int edf_set_equipment_text(int handle, const char *text);
int edf_set_technician_text(int handle, const char *text);           // "X" when empty
int edf_set_recording_extra_text(int handle, const char *text);
int edf_set_birth_date(int handle, int year, int month, int day); // 1800-3000, 1-12, 1-31
int edf_set_patient_sex(int handle, int sex);                       // 1 male, 0 female
// 1985-2084; without it the header carries the local time of the first record.
int edf_set_start_date_time(int handle, int year, int month, int day, int hour, int minute,
                            int second);

int edf_set_signal_label(int handle, int signal, const char *text);      // 16 bytes
int edf_set_signal_unit(int handle, int signal, const char *text);       // 8 bytes
int edf_set_signal_prefilter(int handle, int signal, const char *text);  // 80 bytes
int edf_set_signal_transducer(int handle, int signal, const char *text); // 80 bytes
int edf_set_signal_physical_min(int handle, int signal, double value);
int edf_set_signal_physical_max(int handle, int signal, double value);
int edf_set_signal_digital_min(int handle, int signal, int value);  // >= -32768 (EDF+), -8388608 (BDF+)
int edf_set_signal_digital_max(int handle, int signal, int value);  // <= 32767 (EDF+), 8388607 (BDF+)
int edf_set_signal_sample_rate(int handle, int signal, int samplesPerRecord);

// Writes the next signal's samples of the current record (physical values,
// clipped to the signal's range). The first call writes the header and returns
// its error code (-20 to -26) when a field is unusable.
int edf_write_signal_record(int handle, const double *samples);
// The bytes edf_write_signal_record stores for count physical samples of a
// signal (codes of the file's sample width), without writing anything: what
// a read of those samples decodes. Only once the header is written, since it
// fixes the scaling; 0, or -1.
int edf_encode_signal_samples(int handle, int signal, const double *samples, int count, unsigned char *out);

// onset and duration in units of 0.1 ms; a negative duration means the
// annotation has none. The text is kept up to 40 bytes (whole UTF-8 characters).
// Onsets count from the start of the file, so any record may carry the
// annotation: it goes into the next record written with room for it, in the
// order of the calls, or at close into the free room of the records written.
int edf_queue_annotation(int handle, long long onset, long long duration, const char *text);

// Completes a written file (a record left half-written is filled with zeros,
// a file without records gets one record of zeros, then the record count and
// the annotations still waiting are written) or closes a file open for
// reading. Returns 0, EDF_ERROR (a write failed: the complete records are
// kept), EDF_ERR_ANNOTATIONS_NOT_WRITTEN (complete, but annotations found no
// room), or a header error code when no record had been written and the
// header fields are unusable.
int edf_close_handle(int handle);
// The same, telling how many annotations could not be written.
int edf_close_writing(int handle, long long *unwrittenAnnotations);

// ---- Reading ---------------------------------------------------------------

// Opens an EDF, EDF+, BDF or BDF+ file. Returns 0 and fills info, or -1 with
// the error code (EDF_ERROR, EDF_ERR_CANNOT_OPEN, EDF_ERR_FORMAT,
// EDF_ERR_TOO_MANY_FILES, EDF_ERR_READ, EDF_ERR_ALREADY_OPEN,
// EDF_ERR_DISCONTINUOUS, EDF_ERR_ANNOTATION_MODE) in info->file_type.
// A file whose writer never finished (record count -1, or a last record cut
// short) opens with every complete record and file_cut set. A format error
// is explained in error_text (the field or record and the value that failed).
int edf_open_for_reading(const char *path, edf_file_info_struct *info, int annotationMode);

// Reads count physical samples of an ordinary signal from its read position
// and advances it. Returns the number delivered (fewer near the end) or -1.
int edf_read_signal_physical(int handle, int signal, int count, double *buffer);

// Where an ordinary signal lies in each data record, and how its digital
// samples map to physical values: physical = (digital + offset) x bit_value,
// the digital value first limited to digital_min .. digital_max.
struct edf_signal_layout_struct
{
    long long record_offset;            // bytes from the start of a record
    int samples_per_record;
    int digital_min;
    int digital_max;
    double bit_value;
    double offset;
};

// The data records of a file open for reading: record n lies at
// header_bytes + n x record_bytes.
struct edf_record_layout_struct
{
    long long header_bytes;
    long long record_bytes;
    long long records;                  // complete records
    int sample_bytes;                   // 2 (EDF) or 3 (BDF)
    int signal_count;                   // ordinary signals
    edf_signal_layout_struct signal_layout[EDF_MAX_SIGNALS];
};

// Fills layout for a file open for reading; 0, or -1 for a bad handle. With
// it a file can be read on another thread, without its handle.
int edf_get_record_layout(int handle, edf_record_layout_struct *layout);

// Decodes one signal of one data record (record_bytes bytes as they lie in the
// file) into its samples_per_record physical values. Uses nothing but its
// arguments, so it may run on any thread.
void edf_decode_signal(const edf_record_layout_struct *layout, int signal, const unsigned char *record,
                       double *out);

// whence: 0 from the start, 1 from the current position, 2 from the end.
// Returns the new position (limited to 0 .. samples in file) or -1.
long long edf_seek_signal(int handle, int signal, long long offset, int whence);

// Copies annotation index (0 to annotation count - 1); the struct is zeroed first.
int edf_read_annotation_entry(int handle, long long index, edf_annotation_struct *annotation);

// ---- Repair ----------------------------------------------------------------

struct edf_repair_struct
{
    long long declared_records;         // the header's count before the repair, -1 for unknown
    long long complete_records;         // whole, well-formed records on disk
    long long bytes_cut;                // a partial record cut from the end
    int repaired;                       // 1 when the file was changed
    char error_text[512];               // why the file was not repaired, else empty (as above)
};

// A writer killed between a record's write and the count's update leaves a
// file one record longer than its header says, or ending inside a record;
// other readers refuse such a file. Sets the count to the complete records on
// disk (records beyond the old count must carry their time keeping) and cuts
// a partial record from the end. A file whose count matches its size is left
// alone. Returns 0 (repaired is 1 when something changed), or
// EDF_ERR_ALREADY_OPEN (open in this layer, perhaps still written),
// EDF_ERR_CANNOT_OPEN, EDF_ERR_NOT_A_FILE, EDF_ERR_READ, EDF_ERR_FORMAT (a
// fault no count can mend, or no complete record) or EDF_ERROR (a failed
// write), with the reason in error_text.
int edf_repair_record_count(const char *path, edf_repair_struct *result);

// Called right after each record reached the file, before the header's count
// is updated, with the records now on disk. Lets a test stop a writer at the
// one moment its file and header disagree; nullptr (the default) for none.
typedef void (*edf_record_written_hook)(long long recordsOnDisk);
void edf_set_record_written_hook(edf_record_written_hook hook);

// Called after each read of a record file's bytes, with their count, on the
// thread that read them: by this layer's reads and by every reader of record
// files beside it (edf_note_read). Lets a test make every read as slow as a
// stick or a busy disk; nullptr (the default) for none. Set while no read runs.
typedef void (*edf_read_hook)(long long bytes);
void edf_set_read_hook(edf_read_hook hook);
void edf_note_read(long long bytes);
