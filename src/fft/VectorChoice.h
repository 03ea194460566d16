#pragma once
// Which vector set the kernels use: the fastest the processor runs, or the
// one named by the environment variable ZEZAVO_VECTOR (plain, sse2, avx2,
// avx512), so that every shipped set can be measured and tested on a
// processor that has the largest. Read once per process.
#include <string>

#include "fft/VectorFeatures.h"

// In the order of the supported kernel sets (KernelSetsFor): each includes
// the ones before it.
enum class TVectorSet { Plain, Sse2, Avx2, Avx512 };

struct TVectorChoice {
  TVectorSet Set = TVectorSet::Plain;
  std::string Error; // empty when the value was taken; Set is then the fastest set
};

// The lower-case name of a set, as ZEZAVO_VECTOR takes it.
const char* VectorSetName(TVectorSet Set);

// The fastest set a processor with Features runs.
TVectorSet FastestVectorSet(const TVectorFeatures& Features);

// The set Value (ZEZAVO_VECTOR's value; nullptr or empty when unset) asks
// for on a processor with Features; an unknown name or a set the processor
// lacks is refused with a message saying what to set instead.
TVectorChoice ChooseVectorSet(const char* Value, const TVectorFeatures& Features);

// This process's choice. Programs call it at start-up and stop with its
// Error when there is one; otherwise the kernels use the fastest set.
const TVectorChoice& ProcessVectorChoice();
