/*
 * Answers whether AVX loops may run, joining a processor check made once, on the first call, with
 * an atomic switch that can change at any time.
 */
#include "CpuFeatures.h"

#include <atomic>

namespace {

std::atomic<bool> optionalAllowed{true};

bool detectAvx()
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

} // namespace

bool CpuFeatures::avx()
{
    static const bool present = detectAvx();
    // Relaxed order suffices because the flag publishes no other data.
    return present && optionalAllowed.load(std::memory_order_relaxed);
}

void CpuFeatures::allowOptional(bool allowed)
{
    optionalAllowed.store(allowed, std::memory_order_relaxed);
}
