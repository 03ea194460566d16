#pragma once
// The vector kernels keep their tiles and chunks in registers only if their
// bodies are inlined into the loops and the fixed loops over rows unroll
// completely; GCC does not always do either on its own at -O2.
#define ZEZAVO_INLINE __attribute__((always_inline))
#define ZEZAVO_UNROLL _Pragma("GCC unroll 32")
