#pragma once
// Conversion between the drivers' sample formats and 32-bit floats (full
// scale ±1.0), the two limiters, and the choice of optimised variants.
//
// The module keeps one process-wide table of installed routines. It sets
// itself up on first use (plain set, then the variants the processor
// allows); SelectConversionVariants reinstalls it. Routines never allocate
// and run on the audio thread; the lookups are lock-free and may run on any
// thread; SelectConversionVariants belongs to the window thread.
//
// Routines take a count of at least 1 and buffers that hold that many
// samples; they do not check. Input routines of big-endian types reorder the
// driver buffer itself to little-endian before converting. Output routines
// saturate values beyond full scale at the format's range rather than wrap.
#include <array>
#include <cstdint>

#include "asio/AsioTypes.h"
#include "asio/EnumSet.h"

// Driver buffer -> floats.
using TInConvert = void (*)(void* Source, float* Dest, int32_t Count);
// Floats -> driver buffer.
using TOutConvert = void (*)(const float* Source, void* Dest, int32_t Count);
// In place.
using TLimitRoutine = void (*)(float* Data, int32_t Count);

enum class TConvertOptimization { coSSE, co3DNow };
using TConvertOptimizations = TEnumSet<TConvertOptimization>;

// What the processor offers, as found at start-up.
enum class TProcessorClass { cpPlain, cpSSE, cp3DNow };

// One routine per sample type code below kSampleTypeCodes (null where the
// type has none) and the two limiters.
inline constexpr int32_t kSampleTypeCodes = 28;
struct TConversionSet {
  std::array<TInConvert, kSampleTypeCodes> Input{};
  std::array<TOutConvert, kSampleTypeCodes> Output{};
  TLimitRoutine LimitHard = nullptr;
  TLimitRoutine LimitSoft = nullptr;
};

// The installed routine for a sample type code; null for a code without one.
TInConvert InputConversionFor(ASIOSampleType Code);
TOutConvert OutputConversionFor(ASIOSampleType Code);

// Bytes per sample of a type with a conversion; 0 for any other code.
int32_t SampleTypeBytes(ASIOSampleType Code);
// The code's name ("ASIOSTInt32LSB"); empty for a code without a conversion.
const char* SampleTypeName(ASIOSampleType Code);

// Run the installed limiter. LimitHard: every sample beyond ±1.0 (and any
// NaN) becomes ±1.0 by its sign. LimitSoft: x -> 2x(3+|x|) / (6+|x|(3+|x|)),
// computed in double precision: within ±2 with the sign of x for every
// input (±inf gives ±2), and a NaN becomes 0.
void LimitHard(float* Data, int32_t Count);
void LimitSoft(float* Data, int32_t Count);
// The installed limiter routines themselves, for callers that choose once.
TLimitRoutine InstalledLimitHard();
TLimitRoutine InstalledLimitSoft();

// Installs the plain set, then the processor's variant set if Options allow
// it. Routines already handed out stay valid.
void SelectConversionVariants(TConvertOptimizations Options);

TProcessorClass ConversionProcessorClass();

// The sets themselves: the plain routines, and the plain routines with each
// variant set's replacements. The 3DNow! set replaces nothing in this build
// (no current processor has the feature).
const TConversionSet& PlainConversionSet();
const TConversionSet& SSEConversionSet();
const TConversionSet& ThreeDNowConversionSet();
