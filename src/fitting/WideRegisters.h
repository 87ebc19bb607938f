#pragma once
// The fit's hottest loops (J^T J, the Voigt profile's far tails) have a second form compiled for
// 512-bit registers, chosen at run time where the processor has them. No resolver picks it while the
// program is loaded: a thread sanitizer's runtime is not up by then, and sanitized builds take the
// portable form only (same arithmetic, lane by lane).
//
// Files with such loops are compiled with -ffp-contract=off (src/CMakeLists.txt): the 512-bit form
// would otherwise fuse multiplies and adds, which rounds differently, and every processor must give
// the same bits.
#if defined(__SANITIZE_THREAD__)
#define ORDEXA_PORTABLE_ONLY
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORDEXA_PORTABLE_ONLY
#endif
#endif

#if !defined(ORDEXA_PORTABLE_ONLY) && defined(__x86_64__)
#define ORDEXA_WIDE_512
#define ORDEXA_TARGET_512 __attribute__((target("avx512f")))
#endif

namespace ordexa {

// Whether the 512-bit forms may run here.
inline bool hasWideRegisters() {
#ifdef ORDEXA_WIDE_512
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

} // namespace ordexa
