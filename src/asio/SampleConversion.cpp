#include "asio/SampleConversion.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "asio/ProcessorFeatures.h"
#include "asio/SampleConversionRoutines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little,
              "the LSB formats are read and written natively");

namespace conversion {
namespace {

// Rounds to the nearest integer, ties to even, for |Value| < 2^51: adding and
// removing 1.5 * 2^52 leaves no fraction bits under the default rounding.
inline double RoundEven(double Value) {
  constexpr double kMagic = 6755399441055744.0;
  return (Value + kMagic) - kMagic;
}

// X * Scale in double precision, saturated at [Low, High] and rounded. The
// comparisons are ordered as the vector min/max instructions order them, so
// a NaN saturates at High in every variant.
inline int32_t ToInteger(float X, double Scale, double Low, double High) {
  double v = static_cast<double>(X) * Scale;
#if defined(__SSE2__)
  // The scalar instructions themselves: written as comparisons, the compiler
  // turns the saturation into branches around the rounding.
  v = _mm_cvtsd_f64(_mm_max_sd(_mm_min_sd(_mm_set_sd(v), _mm_set_sd(High)), _mm_set_sd(Low)));
#else
  v = v < High ? v : High;
  v = v > Low ? v : Low;
#endif
  return static_cast<int32_t>(RoundEven(v));
}

// Full scale of b significant bits and the saturation range around it.
template <int Bits>
struct TIntRange {
  static constexpr double Full = static_cast<double>((int64_t{1} << (Bits - 1)) - 1);
  static constexpr double Low = -static_cast<double>(int64_t{1} << (Bits - 1));
  // 1/32767 is held in single precision, the other factors in double.
  static constexpr double InScale =
      Bits == 16 ? static_cast<double>(static_cast<float>(1.0 / 32767.0)) : 1.0 / Full;
};

// Integers of Container size, Bits significant bits (whole containers: no
// masking).
template <typename Container, int Bits>
void InInteger(void* Source, float* Dest, int32_t Count) {
  const auto* s = static_cast<const unsigned char*>(Source);
  constexpr double scale = TIntRange<Bits>::InScale;
  for (int32_t i = 0; i < Count; ++i) {
    Container v;
    std::memcpy(&v, s + i * sizeof(Container), sizeof(Container));
    Dest[i] = static_cast<float>(v * scale);
  }
}

template <typename Container, int Bits>
void OutInteger(const float* Source, void* Dest, int32_t Count) {
  auto* d = static_cast<unsigned char*>(Dest);
  using R = TIntRange<Bits>;
  for (int32_t i = 0; i < Count; ++i) {
    const auto v = static_cast<Container>(ToInteger(Source[i], R::Full, R::Low, R::Full));
    std::memcpy(d + i * sizeof(Container), &v, sizeof(Container));
  }
}

// Three bytes, low byte first, sign from bit 23.
void InInt24LSB(void* Source, float* Dest, int32_t Count) {
  const auto* s = static_cast<const unsigned char*>(Source);
  constexpr double scale = TIntRange<24>::InScale;
  for (int32_t i = 0; i < Count; ++i, s += 3) {
    const int32_t raw = s[0] | (s[1] << 8) | (s[2] << 16);
    Dest[i] = static_cast<float>(((raw ^ 0x800000) - 0x800000) * scale);
  }
}

void OutInt24LSB(const float* Source, void* Dest, int32_t Count) {
  auto* d = static_cast<unsigned char*>(Dest);
  using R = TIntRange<24>;
  for (int32_t i = 0; i < Count; ++i, d += 3) {
    const auto v = static_cast<uint32_t>(ToInteger(Source[i], R::Full, R::Low, R::Full));
    d[0] = static_cast<unsigned char>(v);
    d[1] = static_cast<unsigned char>(v >> 8);
    d[2] = static_cast<unsigned char>(v >> 16);
  }
}

void InFloat32LSB(void* Source, float* Dest, int32_t Count) {
  std::memcpy(Dest, Source, static_cast<std::size_t>(Count) * 4);
}
void OutFloat32LSB(const float* Source, void* Dest, int32_t Count) {
  std::memcpy(Dest, Source, static_cast<std::size_t>(Count) * 4);
}

void InFloat64LSB(void* Source, float* Dest, int32_t Count) {
  const auto* s = static_cast<const unsigned char*>(Source);
  for (int32_t i = 0; i < Count; ++i) {
    double v;
    std::memcpy(&v, s + i * 8, 8);
    Dest[i] = static_cast<float>(v);
  }
}
void OutFloat64LSB(const float* Source, void* Dest, int32_t Count) {
  auto* d = static_cast<unsigned char*>(Dest);
  for (int32_t i = 0; i < Count; ++i) {
    const double v = Source[i];
    std::memcpy(d + i * 8, &v, 8);
  }
}

// Reverses the bytes of every sample in place (for 3 bytes: swaps the first
// and the third).
template <int Bytes>
void ReverseSamples(void* Data, int32_t Count) {
  auto* p = static_cast<unsigned char*>(Data);
  for (int32_t i = 0; i < Count; ++i, p += Bytes) {
    if constexpr (Bytes == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      v = __builtin_bswap16(v);
      std::memcpy(p, &v, 2);
    } else if constexpr (Bytes == 3) {
      const unsigned char first = p[0];
      p[0] = p[2];
      p[2] = first;
    } else if constexpr (Bytes == 4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      v = __builtin_bswap32(v);
      std::memcpy(p, &v, 4);
    } else {
      static_assert(Bytes == 8);
      uint64_t v;
      std::memcpy(&v, p, 8);
      v = __builtin_bswap64(v);
      std::memcpy(p, &v, 8);
    }
  }
}

// Big-endian input reorders the driver buffer itself, then converts.
template <TInConvert Lsb, int Bytes>
void InMsb(void* Source, float* Dest, int32_t Count) {
  ReverseSamples<Bytes>(Source, Count);
  Lsb(Source, Dest, Count);
}
template <TOutConvert Lsb, int Bytes>
void OutMsb(const float* Source, void* Dest, int32_t Count) {
  Lsb(Source, Dest, Count);
  ReverseSamples<Bytes>(Dest, Count);
}

constexpr TInConvert InInt16LSB = InInteger<int16_t, 16>;
constexpr TOutConvert OutInt16LSB = OutInteger<int16_t, 16>;
constexpr TInConvert InInt32LSB = InInteger<int32_t, 32>;

struct TTypeInfo {
  ASIOSampleType Code;
  const char* Name;
  int32_t Bytes;
  TInConvert Input;
  TOutConvert Output;
};

constexpr TTypeInfo kTypes[] = {
    {ASIOSTInt16LSB, "ASIOSTInt16LSB", 2, InInt16LSB, OutInt16LSB},
    {ASIOSTInt24LSB, "ASIOSTInt24LSB", 3, InInt24LSB, OutInt24LSB},
    {ASIOSTInt32LSB, "ASIOSTInt32LSB", 4, InInt32LSB, OutInt32LSB},
    {ASIOSTFloat32LSB, "ASIOSTFloat32LSB", 4, InFloat32LSB, OutFloat32LSB},
    {ASIOSTFloat64LSB, "ASIOSTFloat64LSB", 8, InFloat64LSB, OutFloat64LSB},
    {ASIOSTInt32LSB16, "ASIOSTInt32LSB16", 4, InInteger<int32_t, 16>, OutInteger<int32_t, 16>},
    {ASIOSTInt32LSB18, "ASIOSTInt32LSB18", 4, InInteger<int32_t, 18>, OutInteger<int32_t, 18>},
    {ASIOSTInt32LSB20, "ASIOSTInt32LSB20", 4, InInteger<int32_t, 20>, OutInteger<int32_t, 20>},
    {ASIOSTInt32LSB24, "ASIOSTInt32LSB24", 4, InInteger<int32_t, 24>, OutInteger<int32_t, 24>},
    {ASIOSTInt16MSB, "ASIOSTInt16MSB", 2, InMsb<InInt16LSB, 2>, OutMsb<OutInt16LSB, 2>},
    {ASIOSTInt24MSB, "ASIOSTInt24MSB", 3, InMsb<InInt24LSB, 3>, OutMsb<OutInt24LSB, 3>},
    {ASIOSTInt32MSB, "ASIOSTInt32MSB", 4, InMsb<InInt32LSB, 4>, OutMsb<OutInt32LSB, 4>},
    {ASIOSTFloat32MSB, "ASIOSTFloat32MSB", 4, InMsb<InFloat32LSB, 4>, OutMsb<OutFloat32LSB, 4>},
    {ASIOSTFloat64MSB, "ASIOSTFloat64MSB", 8, InMsb<InFloat64LSB, 8>, OutMsb<OutFloat64LSB, 8>},
    {ASIOSTInt32MSB16, "ASIOSTInt32MSB16", 4, InMsb<InInteger<int32_t, 16>, 4>,
     OutMsb<OutInteger<int32_t, 16>, 4>},
    {ASIOSTInt32MSB18, "ASIOSTInt32MSB18", 4, InMsb<InInteger<int32_t, 18>, 4>,
     OutMsb<OutInteger<int32_t, 18>, 4>},
    {ASIOSTInt32MSB20, "ASIOSTInt32MSB20", 4, InMsb<InInteger<int32_t, 20>, 4>,
     OutMsb<OutInteger<int32_t, 20>, 4>},
    {ASIOSTInt32MSB24, "ASIOSTInt32MSB24", 4, InMsb<InInteger<int32_t, 24>, 4>,
     OutMsb<OutInteger<int32_t, 24>, 4>},
};

const TTypeInfo* FindType(ASIOSampleType Code) {
  for (const TTypeInfo& type : kTypes)
    if (type.Code == Code) return &type;
  return nullptr;
}

} // namespace

void OutInt32LSB(const float* Source, void* Dest, int32_t Count) {
  OutInteger<int32_t, 32>(Source, Dest, Count);
}

void LimitHardPlain(float* Data, int32_t Count) {
  // On the magnitude's bit pattern, so that a NaN is replaced as well.
  constexpr uint32_t kOne = 0x3F800000u;
  for (int32_t i = 0; i < Count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, Data + i, 4);
    if ((bits & 0x7FFFFFFFu) > kOne) {
      bits = (bits & 0x80000000u) | kOne;
      std::memcpy(Data + i, &bits, 4);
    }
  }
}

void LimitSoftPlain(float* Data, int32_t Count) {
  // In double precision, with |x| capped at the largest float: the products
  // then stay below 2^257, far from overflow, and the quotient lies within
  // ±2 with the sign of x for every input, infinities included. A NaN
  // carries no level and becomes silence.
  constexpr double kLargest = std::numeric_limits<float>::max();
  for (int32_t i = 0; i < Count; ++i) {
    const double x = std::clamp(static_cast<double>(Data[i]), -kLargest, kLargest);
    const double a = std::fabs(x);
    const double t = 3.0 + a;
    Data[i] = std::isnan(x) ? 0.0f : static_cast<float>(2.0 * x * t / (6.0 + a * t));
  }
}

} // namespace conversion

namespace {
using namespace conversion;

TConversionSet MakePlainSet() {
  TConversionSet set;
  for (const TTypeInfo& type : kTypes) {
    set.Input[type.Code] = type.Input;
    set.Output[type.Code] = type.Output;
  }
  set.LimitHard = LimitHardPlain;
  set.LimitSoft = LimitSoftPlain;
  return set;
}

TConversionSet MakeSSESet() {
  TConversionSet set = MakePlainSet();
#if defined(__SSE2__)
  set.Output[ASIOSTInt32LSB] = OutInt32LSBSSE;
  set.LimitHard = LimitHardSSE;
  set.LimitSoft = LimitSoftSSE;
#endif
  return set;
}

// The installed routines. Atomic so that a lookup on any thread never sees a
// torn pointer while the window thread reinstalls.
class TRoutineTable {
public:
  TRoutineTable() {
    Install(PlainConversionSet());
    const TProcessorFeatures features = QueryProcessorFeatures();
    if (features.SSE) {
      FClass = TProcessorClass::cpSSE;
      Install(SSEConversionSet());
    }
    if (features.ThreeDNow) {
      FClass = TProcessorClass::cp3DNow;
      Install(ThreeDNowConversionSet());
    }
  }

  void Install(const TConversionSet& Set) {
    for (int32_t code = 0; code < kSampleTypeCodes; ++code) {
      FInput[code].store(Set.Input[code], std::memory_order_release);
      FOutput[code].store(Set.Output[code], std::memory_order_release);
    }
    FLimitHard.store(Set.LimitHard, std::memory_order_release);
    FLimitSoft.store(Set.LimitSoft, std::memory_order_release);
  }

  TProcessorClass Class() const { return FClass; }
  TInConvert Input(int32_t Code) const { return FInput[Code].load(std::memory_order_acquire); }
  TOutConvert Output(int32_t Code) const { return FOutput[Code].load(std::memory_order_acquire); }
  TLimitRoutine LimitHard() const { return FLimitHard.load(std::memory_order_acquire); }
  TLimitRoutine LimitSoft() const { return FLimitSoft.load(std::memory_order_acquire); }

private:
  std::array<std::atomic<TInConvert>, kSampleTypeCodes> FInput{};
  std::array<std::atomic<TOutConvert>, kSampleTypeCodes> FOutput{};
  std::atomic<TLimitRoutine> FLimitHard{nullptr};
  std::atomic<TLimitRoutine> FLimitSoft{nullptr};
  TProcessorClass FClass = TProcessorClass::cpPlain;
};

TRoutineTable& Table() {
  static TRoutineTable table;
  return table;
}

// Set up before main, so that no host is ever first to pay for it.
[[maybe_unused]] const TRoutineTable& gStartUp = Table();

bool HasCode(ASIOSampleType Code) {
  return Code >= 0 && Code < kSampleTypeCodes;
}
} // namespace

const TConversionSet& PlainConversionSet() {
  static const TConversionSet set = MakePlainSet();
  return set;
}

const TConversionSet& SSEConversionSet() {
  static const TConversionSet set = MakeSSESet();
  return set;
}

const TConversionSet& ThreeDNowConversionSet() {
  return PlainConversionSet();
}

TInConvert InputConversionFor(ASIOSampleType Code) {
  return HasCode(Code) ? Table().Input(Code) : nullptr;
}

TOutConvert OutputConversionFor(ASIOSampleType Code) {
  return HasCode(Code) ? Table().Output(Code) : nullptr;
}

int32_t SampleTypeBytes(ASIOSampleType Code) {
  const TTypeInfo* type = FindType(Code);
  return type ? type->Bytes : 0;
}

const char* SampleTypeName(ASIOSampleType Code) {
  const TTypeInfo* type = FindType(Code);
  return type ? type->Name : "";
}

void LimitHard(float* Data, int32_t Count) {
  Table().LimitHard()(Data, Count);
}

void LimitSoft(float* Data, int32_t Count) {
  Table().LimitSoft()(Data, Count);
}

TLimitRoutine InstalledLimitHard() {
  return Table().LimitHard();
}

TLimitRoutine InstalledLimitSoft() {
  return Table().LimitSoft();
}

void SelectConversionVariants(TConvertOptimizations Options) {
  TRoutineTable& table = Table();
  table.Install(PlainConversionSet());
  if (table.Class() == TProcessorClass::cpSSE && Options.Contains(TConvertOptimization::coSSE))
    table.Install(SSEConversionSet());
  else if (table.Class() == TProcessorClass::cp3DNow &&
           Options.Contains(TConvertOptimization::co3DNow))
    table.Install(ThreeDNowConversionSet());
}

TProcessorClass ConversionProcessorClass() {
  return Table().Class();
}
