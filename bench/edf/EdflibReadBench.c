/* The packaged EDF library's side of the read benchmark.
 * Usage: edflib_read_bench <file> <signal> <block samples>
 * Prints "open_ms read_ms checksum". */
#include <edflib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Times opening an EDF file and then reading one signal from its first sample to its last in
   blocks, summing the samples so that the result can be compared with another reader's. */
static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    /* Static storage keeps the header, with its array of per-signal entries, off the stack. */
    static struct edf_hdr_struct header;
    if (argc < 4)
        return 2;
    const int signal = atoi(argv[2]);
    const int block = atoi(argv[3]);
    const double start = nowMs();
    if (edfopen_file_readonly(argv[1], &header, EDFLIB_READ_ALL_ANNOTATIONS) != 0) {
        /* When the open fails, the library leaves its error code in filetype. */
        fprintf(stderr, "cannot open: %d\n", header.filetype);
        return 1;
    }
    const double opened = nowMs();
    double *buffer = malloc(sizeof(double) * (size_t)block);
    double checksum = 0.0;
    long long left = header.signalparam[signal].smp_in_file;
    while (left > 0) {
        /* The last block takes the remainder: 1000 samples in blocks of 300 are read as 300, 300,
           300 and 100. */
        const int n = left < block ? (int)left : block;
        if (edfread_physical_samples(header.handle, signal, n, buffer) != n) {
            fprintf(stderr, "short read\n");
            return 1;
        }
        for (int i = 0; i < n; ++i)
            checksum += buffer[i];
        left -= n;
    }
    /* The read time includes the summing above but not the closing of the file. */
    const double read = nowMs();
    edfclose_file(header.handle);
    free(buffer);
    printf("%.1f %.1f %.6f\n", opened - start, read - opened, checksum);
    return 0;
}
