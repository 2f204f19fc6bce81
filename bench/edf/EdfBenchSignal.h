/* The recording both sides of the EDF benchmark write and read: 24 hours of
 * 8 channels at 500 Hz in one-second records, two annotation signals and a
 * mark every minute. Plain C, shared by both programs. */
#pragma once

#include <math.h>

enum {
    kBenchChannels = 8,
    kBenchRate = 500,
    kBenchSeconds = 24 * 3600,
    kBenchSignal = 3,        /* the channel read on its own */
    kBenchTableSeconds = 10, /* the samples repeat after this many seconds */
    kBenchMarkEvery = 60     /* seconds between annotations */
};

/* Sample k (from the start of the table) of a channel, in uV. */
static inline float edfBenchSample(int channel, int k)
{
    return (float)(800.0 * sin(k * 0.01 * (channel + 1)) + 50.0 * sin(k * 0.37));
}

/* The table as one-second blocks, channel-major within each second (channel c
 * of second s at (s * kBenchChannels + c) * kBenchRate): the shape the
 * application hands its writer. */
static inline void edfBenchFillTable(float *table)
{
    for (int s = 0; s < kBenchTableSeconds; ++s)
        for (int c = 0; c < kBenchChannels; ++c)
            for (int k = 0; k < kBenchRate; ++k)
                table[(s * kBenchChannels + c) * kBenchRate + k] = edfBenchSample(c, s * kBenchRate + k);
}

#define EDF_BENCH_TABLE_SIZE (kBenchTableSeconds * kBenchChannels * kBenchRate)
