#pragma once

// Optional instruction sets the hot sample loops may use. Each such loop is
// built twice, for the baseline and (through KAV_TARGET_AVX) for AVX, and picks
// one at run time; both give the same bits. AVX brings the three-operand forms
// of the same operations and a blend that takes its mask from any register, so
// a loop that holds many values at once keeps them in registers. It does not
// bring fused multiply-adds, which would round differently.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define KAV_TARGET_AVX __attribute__((target("avx")))
// A loop body shared by both builds: inlined into each, so it is compiled for
// the caller's instruction set.
#define KAV_INLINE_BODY __attribute__((always_inline)) inline
#else
#define KAV_TARGET_AVX
#define KAV_INLINE_BODY inline
#endif

class CpuFeatures
{
public:
    CpuFeatures() = delete;

    // True when the processor and the system support AVX and it is allowed.
    static bool avx();

    // Tests turn the optional sets off to run the baseline loops on any machine.
    static void allowOptional(bool allowed);
};
