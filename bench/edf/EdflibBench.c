/* The packaged EDF library's side of the EDF benchmark: one measurement per
 * process, so that its peak memory is its own.
 *   edflib_bench read <file> <signal> <block>        doubles, block by block
 *   edflib_bench read-float <file> <signal|-1> <block>
 *       whole channels as negated floats, as the application holds them;
 *       -1 keeps every channel
 *   edflib_bench write-double <file>   24 h from doubles, one call per signal and second
 *   edflib_bench write-float <file>    24 h from one-second float blocks, negated
 * Prints "milliseconds peak_KiB checksum system_ms". */
#include "EdfBenchSignal.h"
#include "ProcStatus.h"

#include <edflib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

/* Monotonic time, unaffected by changes to the wall clock; only differences between two calls are
   meaningful. */
static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* Returns the library's handle or -1. On failure EDFlib puts its error code into filetype, which
   is why that field is printed. The message goes to stderr, because stdout carries only the
   figures. */
static int openForReading(const char *path, struct edf_hdr_struct *header)
{
    if (edfopen_file_readonly(path, header, EDFLIB_READ_ALL_ANNOTATIONS) != 0) {
        fprintf(stderr, "cannot open %s: %d\n", path, header->filetype);
        return -1;
    }
    return header->handle;
}

/* Sums while it reads and leaves the timing to main, whose clock therefore covers opening, summing
   and closing as well. */
static int readDoubles(const char *path, int signal, int block, double *checksum)
{
    /* Static keeps this large structure off the stack. One measurement per process means it is
       never reused. */
    static struct edf_hdr_struct header;
    const int handle = openForReading(path, &header);
    if (handle < 0)
        return 1;
    double *buffer = malloc(sizeof(double) * (size_t)block);
    long long left = header.signalparam[signal].smp_in_file;
    while (left > 0) {
        const int n = left < block ? (int)left : block;
        if (edfread_physical_samples(handle, signal, n, buffer) != n) {
            fprintf(stderr, "short read\n");
            return 1;
        }
        for (int i = 0; i < n; ++i)
            *checksum += buffer[i];
        left -= n;
    }
    edfclose_file(handle);
    free(buffer);
    return 0;
}

/* Takes its own time, unlike readDoubles, because the clock has to stop between closing the file
   and summing the samples. */
static int readFloats(const char *path, int signal, int block, double *checksum, double *elapsed)
{
    static struct edf_hdr_struct header;
    const double start = nowMs();
    const int handle = openForReading(path, &header);
    if (handle < 0)
        return 1;
    /* A negative signal selects 0 to edfsignals - 1, a count in which EDFlib leaves out the
       annotation signals. */
    const int first = signal < 0 ? 0 : signal;
    const int last = signal < 0 ? header.edfsignals - 1 : signal;
    float **channels = calloc((size_t)header.edfsignals, sizeof(float *));
    double *buffer = malloc(sizeof(double) * (size_t)block);
    for (int s = first; s <= last; ++s) {
        const long long total = header.signalparam[s].smp_in_file;
        /* A day-long channel takes 43,200,000 * 4 bytes, about 165 MiB. No channel is freed before
           the clock has stopped, so the peak memory reflects holding them all. */
        float *samples = malloc(sizeof(float) * (size_t)total);
        channels[s] = samples;
        for (long long at = 0; at < total;) {
            const int n = total - at < block ? (int)(total - at) : block;
            if (edfread_physical_samples(handle, s, n, buffer) != n) {
                fprintf(stderr, "short read\n");
                return 1;
            }
            for (int i = 0; i < n; ++i)
                samples[at + i] = (float)-buffer[i];
            at += n;
        }
    }
    edfclose_file(handle);
    *elapsed = nowMs() - start;
    /* Outside the measured time. Freeing the channels here does not lower the reported peak, which
       is a high-water mark. */
    for (int s = first; s <= last; ++s) {
        for (long long i = 0; i < header.signalparam[s].smp_in_file; ++i)
            *checksum += channels[s][i];
        free(channels[s]);
    }
    free(channels);
    free(buffer);
    return 0;
}

/* Uses the same labels, ranges and rate as layerWrite, so both sides produce comparable files.
   EDFlib accepts these settings only before the first samples are written. */
static int openForWriting(const char *path)
{
    const int handle = edfopen_file_writeonly(path, EDFLIB_FILETYPE_EDFPLUS, kBenchChannels);
    if (handle < 0) {
        fprintf(stderr, "cannot create %s: %d\n", path, handle);
        return -1;
    }
    edf_set_number_of_annotation_signals(handle, 2);
    for (int c = 0; c < kBenchChannels; ++c) {
        char label[16];
        snprintf(label, sizeof label, "EEG %d", c);
        edf_set_label(handle, c, label);
        edf_set_physical_dimension(handle, c, "uV");
        edf_set_physical_minimum(handle, c, -2000);
        edf_set_physical_maximum(handle, c, 2000);
        edf_set_digital_minimum(handle, c, -32768);
        edf_set_digital_maximum(handle, c, 32767);
        edf_set_samplefrequency(handle, c, kBenchRate);
    }
    return handle;
}

/* From doubles ready to store, as the file layer's own writer takes them, or
 * from the application's one-second float blocks, negated like its writer
 * stores them. The doubles are prepared before the clock starts. */
static int writeRecording(const char *path, const float *table, int fromFloats)
{
    double *doubles = malloc(sizeof(double) * EDF_BENCH_TABLE_SIZE);
    for (int i = 0; i < EDF_BENCH_TABLE_SIZE; ++i)
        doubles[i] = table[i];
    double negated[kBenchRate];
    const double start = nowMs();
    const int handle = openForWriting(path);
    if (handle < 0)
        return 1;
    for (int s = 0; s < kBenchSeconds; ++s) {
        /* Start of the table second for s: second 23 maps to 3, so 3 * 8 * 500 = 12,000, and
           channel 2 of it begins at 13,000. */
        const int second = (s % kBenchTableSeconds) * kBenchChannels * kBenchRate;
        for (int c = 0; c < kBenchChannels; ++c) {
            double *samples = doubles + second + c * kBenchRate;
            /* The negation happens inside the measured time, as part of the work of storing float
               blocks. It goes into a separate buffer, so the table stays intact for the next time
               it repeats. */
            if (fromFloats) {
                for (int k = 0; k < kBenchRate; ++k)
                    negated[k] = -(double)table[second + c * kBenchRate + k];
                samples = negated;
            }
            /* EDFlib assigns each call to the next signal in turn, so the loop must supply all
               eight channels in order for every second. */
            if (edfwrite_physical_samples(handle, samples) != 0)
                return 1;
        }
        /* EDFlib counts onsets in units of 100 microseconds: second 120 becomes 1,200,000. */
        if (s % kBenchMarkEvery == 0)
            edfwrite_annotation_utf8(handle, (long long)s * 10000, 0, "minute mark");
    }
    if (edfclose_file(handle) != 0)
        return 1;
    /* Prints only the first field, without a newline; main completes the line. Failed runs return
       earlier and leave stdout empty. */
    printf("%.1f", nowMs() - start);
    free(doubles);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const char *mode = argv[1];
    const char *path = argv[2];
    double checksum = 0.0;
    /* Exit code 2 stands for wrong usage, including an unknown mode that leaves this value
       untouched; 1 means the measurement itself failed. */
    int result = 2;
    if (strcmp(mode, "read") == 0 || strcmp(mode, "read-float") == 0) {
        if (argc < 5)
            return 2;
        /* Only read-float understands a negative signal; readDoubles uses the number directly as
           an index. */
        const int signal = atoi(argv[3]);
        const int block = atoi(argv[4]);
        double elapsed = 0.0;
        if (strcmp(mode, "read") == 0) {
            const double start = nowMs();
            result = readDoubles(path, signal, block, &checksum);
            elapsed = nowMs() - start;
        } else {
            result = readFloats(path, signal, block, &checksum, &elapsed);
        }
        if (result == 0)
            printf("%.1f", elapsed);
    } else if (strcmp(mode, "write-double") == 0 || strcmp(mode, "write-float") == 0) {
        /* Static, so its 160,000 bytes do not sit on the stack. It is filled before writeRecording
           starts its clock. */
        static float table[EDF_BENCH_TABLE_SIZE];
        edfBenchFillTable(table);
        result = writeRecording(path, table, strcmp(mode, "write-float") == 0);
    }
    if (result != 0)
        return result;
    /* Read last, so peak memory and system time cover the whole process, preparation included. For
       the write modes the checksum is printed as 0. */
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf(" %ld %.6f %.1f\n", procStatusKiB("VmHWM"), checksum,
           usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0);
    return 0;
}
