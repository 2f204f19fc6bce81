// Load of a benchmark's own, for the figures of a busy machine.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

// Threads that keep cores busy while they live: the load average reaches
// about their count plus what the machine runs besides.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BusyThreads(const BusyThreads &) = delete;
    BusyThreads &operator=(const BusyThreads &) = delete;

    // load=N among a benchmark's arguments; 0 without.
    static int countFrom(int argc, char **argv)
    {
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "load=", 5) == 0)
                return std::max(0, std::atoi(argv[i] + 5));
        }
        return 0;
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
