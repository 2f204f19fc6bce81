// Reads one "Key: value kB" line of /proc/self/status, for the benchmarks' memory figures.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline long procStatusKiB(const char *key)
{
    // /proc files report size 0, so read them line by line with stdio.
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    const std::size_t keyLength = std::strlen(key);
    char line[256];
    long value = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            value = std::atol(line + keyLength + 1);
            break;
        }
    }
    std::fclose(status);
    return value;
}
