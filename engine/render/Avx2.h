#pragma once

// The blends' wider paths: built where the compiler can aim single functions at AVX2
// (`__attribute__((target("avx2")))`), taken only where the machine has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VM_AVX2_PATHS 1
#endif

namespace engine {

class Avx2 {
public:
    // Whether this machine runs AVX2; asked once. Inline: the blends ask it on every run.
    static bool present() {
#if defined(VM_AVX2_PATHS)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
#else
        return false;
#endif
    }
};

}  // namespace engine
