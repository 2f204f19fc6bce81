/* Reads one "Key: value kB" line of /proc/self/status, for the benchmarks'
 * memory figures, and the machine's load average the figures hold at. Plain
 * C as well, for the programs that link C libraries. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static inline long procStatusKiB(const char *key)
{
    /* /proc files report size 0, so read them line by line with stdio. */
    FILE *status = fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    const size_t keyLength = strlen(key);
    char line[256];
    long value = -1;
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            value = atol(line + keyLength + 1);
            break;
        }
    }
    fclose(status);
    return value;
}

/* The load average of the last minute; -1 where it cannot be read. */
static inline double procLoadAverage(void)
{
    double load = -1;
    FILE *file = fopen("/proc/loadavg", "r");
    if (file) {
        if (fscanf(file, "%lf", &load) != 1)
            load = -1;
        fclose(file);
    }
    return load;
}
