#include "asio/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
using Bytes = std::vector<uint8_t>;

// What each supported code is, written out independently of the module.
struct TFormat {
  ASIOSampleType Code;
  int Width; // bytes per sample
  int Bits;  // significant bits of an integer format; 0 for floats
  bool BigEndian;
  ASIOSampleType LittleTwin; // the LSB type a big-endian one mirrors
};
constexpr TFormat kFormats[] = {
    {ASIOSTInt16LSB, 2, 16, false, ASIOSTInt16LSB},
    {ASIOSTInt24LSB, 3, 24, false, ASIOSTInt24LSB},
    {ASIOSTInt32LSB, 4, 32, false, ASIOSTInt32LSB},
    {ASIOSTFloat32LSB, 4, 0, false, ASIOSTFloat32LSB},
    {ASIOSTFloat64LSB, 8, 0, false, ASIOSTFloat64LSB},
    {ASIOSTInt32LSB16, 4, 16, false, ASIOSTInt32LSB16},
    {ASIOSTInt32LSB18, 4, 18, false, ASIOSTInt32LSB18},
    {ASIOSTInt32LSB20, 4, 20, false, ASIOSTInt32LSB20},
    {ASIOSTInt32LSB24, 4, 24, false, ASIOSTInt32LSB24},
    {ASIOSTInt16MSB, 2, 16, true, ASIOSTInt16LSB},
    {ASIOSTInt24MSB, 3, 24, true, ASIOSTInt24LSB},
    {ASIOSTInt32MSB, 4, 32, true, ASIOSTInt32LSB},
    {ASIOSTFloat32MSB, 4, 0, true, ASIOSTFloat32LSB},
    {ASIOSTFloat64MSB, 8, 0, true, ASIOSTFloat64LSB},
    {ASIOSTInt32MSB16, 4, 16, true, ASIOSTInt32LSB16},
    {ASIOSTInt32MSB18, 4, 18, true, ASIOSTInt32LSB18},
    {ASIOSTInt32MSB20, 4, 20, true, ASIOSTInt32LSB20},
    {ASIOSTInt32MSB24, 4, 24, true, ASIOSTInt32LSB24},
};

std::string Name(ASIOSampleType Code) {
  return SampleTypeName(Code);
}

// The integer in a little- or big-endian sample of Width bytes, sign taken
// from its top bit.
int64_t Decode(const uint8_t* Sample, const TFormat& F) {
  uint64_t raw = 0;
  for (int i = 0; i < F.Width; ++i)
    raw |= uint64_t{Sample[F.BigEndian ? F.Width - 1 - i : i]} << (8 * i);
  const uint64_t sign = uint64_t{1} << (8 * F.Width - 1);
  return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

void Encode(int64_t Value, uint8_t* Sample, const TFormat& F) {
  for (int i = 0; i < F.Width; ++i)
    Sample[F.BigEndian ? F.Width - 1 - i : i] = static_cast<uint8_t>(Value >> (8 * i));
}

long double FullScale(const TFormat& F) {
  return std::ldexp(1.0L, F.Bits - 1) - 1;
}

Bytes Output(ASIOSampleType Code, const std::vector<float>& Values) {
  Bytes out(Values.size() * static_cast<std::size_t>(SampleTypeBytes(Code)));
  OutputConversionFor(Code)(Values.data(), out.data(), static_cast<int32_t>(Values.size()));
  return out;
}

std::vector<float> Input(ASIOSampleType Code, Bytes Raw) {
  std::vector<float> out(Raw.size() / static_cast<std::size_t>(SampleTypeBytes(Code)));
  InputConversionFor(Code)(Raw.data(), out.data(), static_cast<int32_t>(out.size()));
  return out;
}

std::vector<float> RandomFloats(std::size_t Count, float Range, unsigned Seed) {
  std::mt19937 random(Seed);
  std::uniform_real_distribution<float> uniform(-Range, Range);
  std::vector<float> values(Count);
  for (float& v : values)
    v = uniform(random);
  return values;
}

class PlainSetInstalled : public ::testing::Test {
protected:
  void SetUp() override { SelectConversionVariants({}); }
  void TearDown() override {
    SelectConversionVariants({TConvertOptimization::coSSE, TConvertOptimization::co3DNow});
  }
};
} // namespace

// --- the byte-level cases ------------------------------------------------------------

TEST(SampleConversion, InputBytes) {
  struct TCase {
    ASIOSampleType Code;
    Bytes Raw;
    float Expected;
  };
  const TCase cases[] = {
      {ASIOSTInt16LSB, {0x00, 0x80}, -1.0000305f}, // -32768
      {ASIOSTInt16LSB, {0xFF, 0x7F}, 1.0f},
      {ASIOSTInt24LSB, {0xFF, 0xFF, 0xFF}, static_cast<float>(-1.0 / 8388607.0)},
      {ASIOSTInt24LSB, {0xFF, 0xFF, 0x7F}, 1.0f},
      {ASIOSTInt24LSB, {0x00, 0x00, 0x80}, static_cast<float>(-8388608.0 / 8388607.0)},
      {ASIOSTInt24MSB, {0x7F, 0xFF, 0xFF}, 1.0f},
      {ASIOSTInt32LSB, {0xFF, 0xFF, 0xFF, 0x7F}, 1.0f},
      {ASIOSTInt32LSB, {0x01, 0x00, 0x00, 0x80}, -1.0f},
      // Whole containers: a 16-bit type's upper bits are not masked away.
      {ASIOSTInt32LSB16, {0xFF, 0x7F, 0x01, 0x00}, static_cast<float>(98303.0 / 32767.0)},
      {ASIOSTInt32LSB24, {0xFF, 0xFF, 0x7F, 0x00}, 1.0f},
      {ASIOSTInt32MSB20, {0x00, 0x07, 0xFF, 0xFF}, 1.0f},
      {ASIOSTFloat32MSB, {0x3F, 0x40, 0x00, 0x00}, 0.75f},
      {ASIOSTFloat64LSB, {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}, -0.5f},
  };
  for (const TCase& c : cases) {
    const std::vector<float> got = Input(c.Code, c.Raw);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got[0], c.Expected) << Name(c.Code);
  }
}

TEST(SampleConversion, OutputBytes) {
  struct TCase {
    ASIOSampleType Code;
    float Value;
    Bytes Expected;
  };
  const TCase cases[] = {
      {ASIOSTInt16LSB, 1.0f, {0xFF, 0x7F}},
      {ASIOSTInt16LSB, -1.0f, {0x01, 0x80}},
      {ASIOSTInt16LSB, 0.5f, {0x00, 0x40}}, // 16383.5 goes to the even 16384
      {ASIOSTInt16LSB, -0.5f, {0x00, 0xC0}},
      {ASIOSTInt16MSB, 0.5f, {0x40, 0x00}},
      {ASIOSTInt24LSB, -1.0f, {0x01, 0x00, 0x80}},
      {ASIOSTInt24LSB, 1.0f, {0xFF, 0xFF, 0x7F}},
      {ASIOSTInt24MSB, -1.0f, {0x80, 0x00, 0x01}},
      {ASIOSTInt32LSB, 1.0f, {0xFF, 0xFF, 0xFF, 0x7F}},
      {ASIOSTInt32LSB, -1.0f, {0x01, 0x00, 0x00, 0x80}},
      {ASIOSTInt32MSB, -1.0f, {0x80, 0x00, 0x00, 0x01}},
      {ASIOSTInt32LSB18, 1.0f, {0xFF, 0xFF, 0x01, 0x00}},
      {ASIOSTInt32MSB24, -1.0f, {0xFF, 0x80, 0x00, 0x01}},
      {ASIOSTFloat32LSB, 0.75f, {0x00, 0x00, 0x40, 0x3F}},
      {ASIOSTFloat64MSB, -0.5f, {0xBF, 0xE0, 0, 0, 0, 0, 0, 0}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Output(c.Code, {c.Value}), c.Expected) << Name(c.Code) << " " << c.Value;
}

TEST(SampleConversion, OutputBeyondFullScaleSaturatesInsteadOfWrapping) {
  for (const TFormat& f : kFormats) {
    if (f.Bits == 0) continue;
    const Bytes raw = Output(f.Code, {1.5f, -1.5f, 1e30f});
    const int64_t top = (int64_t{1} << (f.Bits - 1)) - 1;
    EXPECT_EQ(Decode(&raw[0], f), top) << Name(f.Code);
    EXPECT_EQ(Decode(&raw[f.Width], f), -top - 1) << Name(f.Code);
    EXPECT_EQ(Decode(&raw[2 * f.Width], f), top) << Name(f.Code);
  }
}

TEST(SampleConversion, BigEndianInputLeavesTheDriverBufferLittleEndian) {
  for (const TFormat& f : kFormats) {
    if (!f.BigEndian) continue;
    Bytes raw(5 * static_cast<std::size_t>(f.Width));
    std::mt19937 random(f.Code);
    for (uint8_t& b : raw)
      b = static_cast<uint8_t>(random());
    if (f.Bits == 0) // keep the floats finite
      for (std::size_t s = 0; s < 5; ++s)
        raw[s * f.Width] = 0x3F;
    Bytes reversed = raw;
    for (std::size_t s = 0; s < 5; ++s)
      std::reverse(reversed.begin() + s * f.Width, reversed.begin() + (s + 1) * f.Width);

    std::vector<float> big(5), little(5);
    Bytes driverBuffer = raw;
    InputConversionFor(f.Code)(driverBuffer.data(), big.data(), 5);
    Bytes twin = reversed;
    InputConversionFor(f.LittleTwin)(twin.data(), little.data(), 5);
    EXPECT_EQ(driverBuffer, reversed) << Name(f.Code);
    EXPECT_EQ(big, little) << Name(f.Code);
    // And output: the little-endian twin's bytes, each sample reversed.
    const std::vector<float> values = RandomFloats(5, 1.0f, f.Code);
    Bytes expected = Output(f.LittleTwin, values);
    for (std::size_t s = 0; s < 5; ++s)
      std::reverse(expected.begin() + s * f.Width, expected.begin() + (s + 1) * f.Width);
    EXPECT_EQ(Output(f.Code, values), expected) << Name(f.Code);
  }
}

// --- against an independent reading of the formats ---------------------------------------

TEST_F(PlainSetInstalled, IntegerInputIsTheValueOverFullScale) {
  for (const TFormat& f : kFormats) {
    if (f.Bits == 0) continue;
    const int64_t top = (int64_t{1} << (f.Bits - 1)) - 1;
    std::vector<int64_t> values{0, 1, -1, top, -top, -top - 1, top / 3, -top / 7};
    std::mt19937 random(f.Code);
    for (int i = 0; i < 200; ++i)
      values.push_back(std::uniform_int_distribution<int64_t>(-top - 1, top)(random));
    Bytes raw(values.size() * static_cast<std::size_t>(f.Width));
    for (std::size_t i = 0; i < values.size(); ++i)
      Encode(values[i], &raw[i * f.Width], f);
    const std::vector<float> got = Input(f.Code, raw);
    for (std::size_t i = 0; i < values.size(); ++i)
      ASSERT_FLOAT_EQ(got[i], static_cast<float>(values[i] / FullScale(f)))
          << Name(f.Code) << " " << values[i];
  }
}

TEST_F(PlainSetInstalled, IntegerOutputRoundsHalfToEven) {
  for (const TFormat& f : kFormats) {
    if (f.Bits == 0) continue;
    std::vector<float> values = RandomFloats(300, 1.0f, f.Code);
    // Exact halves between two codes, both parities.
    for (long double code : {0.5L, 1.5L, 2.5L, -0.5L, -1.5L, 100.5L, 101.5L})
      values.push_back(static_cast<float>(code / FullScale(f)));
    const Bytes raw = Output(f.Code, values);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const long double exact = std::nearbyintl(values[i] * FullScale(f));
      // A 32-bit product may be rounded once in double precision first.
      const long double slack = f.Bits == 32 ? 1 : 0;
      ASSERT_LE(std::fabs(Decode(&raw[i * f.Width], f) - exact), slack)
          << Name(f.Code) << " " << values[i];
    }
  }
}

TEST(SampleConversion, RoundTripsOfEveryType) {
  for (const TFormat& f : kFormats) {
    // Floats out and back: within half a code.
    const std::vector<float> values = RandomFloats(1000, 1.0f, 7u + f.Code);
    const std::vector<float> back = Input(f.Code, Output(f.Code, values));
    const double step = f.Bits ? 1.0 / static_cast<double>(FullScale(f)) : 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
      ASSERT_LE(std::fabs(static_cast<double>(back[i]) - values[i]),
                step / 2 + std::ldexp(std::fabs(values[i]), -24))
          << Name(f.Code) << " " << values[i];
    if (f.Bits == 0 || f.Bits > 24) continue;
    // Codes in and back: exact while a float holds every code.
    const int64_t top = (int64_t{1} << (f.Bits - 1)) - 1;
    Bytes raw;
    for (int64_t v : {int64_t{0}, int64_t{1}, -top - 1, top, top / 2 + 1, -top / 3}) {
      raw.resize(raw.size() + static_cast<std::size_t>(f.Width));
      Encode(v, &raw[raw.size() - f.Width], f);
    }
    const Bytes original = raw;
    const std::vector<float> floats = Input(f.Code, raw); // reorders big-endian in place
    EXPECT_EQ(Output(f.Code, floats), original) << Name(f.Code);
  }
}

TEST(SampleConversion, RoutinesTouchExactlyCountSamples) {
  constexpr uint8_t kGuard = 0xA5;
  for (const TFormat& f : kFormats) {
    for (int32_t count : {1, 3, 5, 16, 17}) {
      const auto width = static_cast<std::size_t>(f.Width);
      Bytes raw(count * width + 16, kGuard);
      std::vector<float> floats(static_cast<std::size_t>(count) + 4, 0.25f);
      OutputConversionFor(f.Code)(floats.data(), raw.data(), count);
      EXPECT_TRUE(std::all_of(raw.begin() + count * width, raw.end(),
                              [](uint8_t b) { return b == kGuard; }))
          << Name(f.Code) << " wrote past " << count;
      std::fill(floats.begin(), floats.end(), -7.0f);
      InputConversionFor(f.Code)(raw.data(), floats.data(), count);
      EXPECT_THAT(std::vector<float>(floats.begin() + count, floats.end()), ::testing::Each(-7.0f))
          << Name(f.Code) << " read into " << count;
      EXPECT_NEAR(floats[static_cast<std::size_t>(count) - 1], 0.25f, 1e-4f) << Name(f.Code);
    }
  }
}

TEST(SampleConversion, OnlyTheEighteenTypesHaveRoutines) {
  int supported = 0;
  for (int32_t code = -3; code < 64; ++code) {
    const bool listed = std::any_of(std::begin(kFormats), std::end(kFormats),
                                    [&](const TFormat& f) { return f.Code == code; });
    EXPECT_EQ(InputConversionFor(code) != nullptr, listed) << code;
    EXPECT_EQ(OutputConversionFor(code) != nullptr, listed) << code;
    EXPECT_EQ(SampleTypeBytes(code) != 0, listed) << code;
    supported += listed;
  }
  EXPECT_EQ(supported, 18);
  for (const TFormat& f : kFormats)
    EXPECT_EQ(SampleTypeBytes(f.Code), f.Width) << Name(f.Code);
}

// --- limiters ----------------------------------------------------------------------------

TEST(Limiters, HardAndSoft) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct TCase {
    float In, Hard, Soft;
  };
  const TCase cases[] = {
      {0.0f, 0.0f, 0.0f},
      {1.5f, 1.0f, 13.5f / 12.75f},
      {-3.0f, -1.0f, -36.0f / 24.0f},
      {0.999f, 0.999f, NAN},
      {1.0f, 1.0f, 0.8f},
      {-1.0f, -1.0f, -0.8f},
      {2.0f, 1.0f, 1.25f},
      {0.1f, 0.1f, 0.62f / 6.31f},
      // Beyond single precision's reach for the products (|x| > 1.8e19):
      // the limit 2 with the sign, never inf or NaN.
      {inf, 1.0f, 2.0f},
      {-inf, -1.0f, -2.0f},
      {1.4e19f, 1.0f, 2.0f},
      {-1e30f, -1.0f, -2.0f},
      {-std::numeric_limits<float>::max(), -1.0f, -2.0f},
      // A NaN has no level: silence.
      {nan, 1.0f, 0.0f},
      {-nan, -1.0f, 0.0f},
      {1.0000001f, 1.0f, NAN},
  };
  for (const auto& [name, set] :
       {std::pair{"plain", &PlainConversionSet()}, std::pair{"SSE", &SSEConversionSet()}}) {
    for (const TCase& c : cases) {
      // A block long enough for every step of the vector forms.
      std::vector<float> hard(37, c.In), soft(37, c.In);
      set->LimitHard(hard.data(), 37);
      set->LimitSoft(soft.data(), 37);
      for (int i = 0; i < 37; ++i) {
        ASSERT_EQ(hard[i], c.Hard) << name << " hard " << c.In << " at " << i;
        if (!std::isnan(c.Soft)) {
          ASSERT_NEAR(soft[i], c.Soft, 1e-6f) << name << " soft " << c.In;
        }
      }
    }
  }
  // The soft limiter tends to ±2 and keeps every finite value within it.
  std::vector<float> large{1e6f, -1e6f, 1e3f};
  LimitSoft(large.data(), 3);
  EXPECT_NEAR(large[0], 2.0f, 1e-5f);
  EXPECT_NEAR(large[1], -2.0f, 1e-5f);
  EXPECT_LT(large[2], 2.0f);
}

TEST(Limiters, SoftKeepsTheSignAndStaysWithinTwoForEveryMagnitude) {
  // Every power of ten a float holds, the smallest subnormal and the
  // largest value, both signs; against the closed form in long double.
  std::vector<float> inputs{std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max()};
  for (int e = -45; e <= 38; ++e)
    inputs.push_back(std::pow(10.0f, static_cast<float>(e)));
  const std::size_t positives = inputs.size();
  for (std::size_t i = 0; i < positives; ++i)
    inputs.push_back(-inputs[i]);
  for (const auto& [name, set] :
       {std::pair{"plain", &PlainConversionSet()}, std::pair{"SSE", &SSEConversionSet()}}) {
    std::vector<float> soft = inputs;
    set->LimitSoft(soft.data(), static_cast<int32_t>(soft.size()));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const long double x = inputs[i], a = std::fabs(x);
      const long double expected = 2 * x * (3 + a) / (6 + a * (3 + a));
      ASSERT_TRUE(std::isfinite(soft[i])) << name << " " << inputs[i];
      EXPECT_LE(std::fabs(soft[i]), 2.0f) << name << " " << inputs[i];
      EXPECT_EQ(std::signbit(soft[i]), std::signbit(inputs[i])) << name << " " << inputs[i];
      EXPECT_FLOAT_EQ(soft[i], static_cast<float>(expected)) << name << " " << inputs[i];
    }
  }
}

TEST(Limiters, SoftThenIntegerOutputKeepsTheSignOfLargeValues) {
  // What the host does with pcAnalog on an integer device: the limiter,
  // then the output routine. A huge negative value must come out as
  // negative full scale, not positive.
  std::vector<float> block{-1e30f, -std::numeric_limits<float>::infinity(), 1e30f,
                           std::numeric_limits<float>::quiet_NaN()};
  LimitSoft(block.data(), 4);
  int16_t out[4] = {};
  OutputConversionFor(ASIOSTInt16LSB)(block.data(), out, 4);
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[1], -32768);
  EXPECT_EQ(out[2], 32767);
  EXPECT_EQ(out[3], 0);
}

// --- variants -----------------------------------------------------------------------------

namespace {
// Every entry of Set against the plain routine of the same entry, on blocks
// of 1 ... 67 samples starting at every alignment, with values beyond full
// scale, NaNs and guard samples after the block.
void ExpectSameAsPlain(const TConversionSet& Set, const char* Name) {
  const TConversionSet& plain = PlainConversionSet();
  std::vector<float> values = RandomFloats(80, 1.3f, 3);
  values[5] = std::numeric_limits<float>::quiet_NaN();
  values[22] = -std::numeric_limits<float>::infinity();
  values[40] = 1.0f;
  values[41] = -1.0f;
  for (int32_t count = 1; count <= 67; ++count)
    for (int offset : {0, 1, 3}) {
      for (const TFormat& f : kFormats) {
        const auto width = static_cast<std::size_t>(f.Width);
        Bytes a((80 + 8) * width, 0xA5), b = a;
        Set.Output[f.Code](values.data() + offset, a.data() + offset * width, count);
        plain.Output[f.Code](values.data() + offset, b.data() + offset * width, count);
        ASSERT_EQ(a, b) << Name << " output " << SampleTypeName(f.Code) << " count " << count;
        std::vector<float> x(88, -9.0f), y(88, -9.0f);
        Set.Input[f.Code](a.data() + offset * width, x.data() + offset, count);
        plain.Input[f.Code](b.data() + offset * width, y.data() + offset, count);
        ASSERT_EQ(0, std::memcmp(x.data(), y.data(), x.size() * 4))
            << Name << " input " << SampleTypeName(f.Code) << " count " << count;
      }
      for (auto limiter : {&TConversionSet::LimitHard, &TConversionSet::LimitSoft}) {
        std::vector<float> x(values), y(values);
        (Set.*limiter)(x.data() + offset, count);
        (plain.*limiter)(y.data() + offset, count);
        ASSERT_EQ(0, std::memcmp(x.data(), y.data(), x.size() * 4))
            << Name << " limiter, count " << count;
      }
    }
}

bool CpuInfoLists(const std::string& Flag) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string word;
  while (cpuinfo >> word)
    if (word == Flag) return true;
  return false;
}
} // namespace

TEST(ConversionVariants, EverySetMatchesThePlainRoutines) {
  ExpectSameAsPlain(SSEConversionSet(), "SSE");
  ExpectSameAsPlain(ThreeDNowConversionSet(), "3DNow!");
}

TEST(ConversionVariants, SSESetReplacesItsThreeEntries) {
#if defined(__SSE2__)
  const TConversionSet& plain = PlainConversionSet();
  const TConversionSet& sse = SSEConversionSet();
  EXPECT_NE(sse.Output[ASIOSTInt32LSB], plain.Output[ASIOSTInt32LSB]);
  EXPECT_NE(sse.LimitHard, plain.LimitHard);
  EXPECT_NE(sse.LimitSoft, plain.LimitSoft);
  int replaced = 0;
  for (int32_t code = 0; code < kSampleTypeCodes; ++code)
    replaced += (sse.Input[code] != plain.Input[code]) + (sse.Output[code] != plain.Output[code]);
  EXPECT_EQ(replaced, 1);
#else
  GTEST_SKIP() << "no SSE in this build";
#endif
}

TEST(ConversionVariants, ProcessorClassFollowsTheFeatureFlags) {
  // /proc/cpuinfo and the compiler's own probe are the oracles.
  TProcessorClass expected = TProcessorClass::cpPlain;
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("sse")) expected = TProcessorClass::cpSSE;
#endif
  if (CpuInfoLists("3dnow")) expected = TProcessorClass::cp3DNow;
  EXPECT_EQ(ConversionProcessorClass(), expected);
}

TEST(ConversionVariants, SelectInstallsTheSetTheOptionsAllow) {
  const TConversionSet& plain = PlainConversionSet();
  const TConversionSet& sse = SSEConversionSet();
  const bool hasSSE = ConversionProcessorClass() == TProcessorClass::cpSSE;
  struct TCase {
    TConvertOptimizations Options;
    bool ExpectSSE;
  };
  const TCase cases[] = {
      {{}, false},
      {{TConvertOptimization::co3DNow}, false},
      {{TConvertOptimization::coSSE}, hasSSE},
      {{TConvertOptimization::coSSE, TConvertOptimization::co3DNow}, hasSSE},
  };
  for (const TCase& c : cases) {
    SelectConversionVariants(c.Options);
    const TConversionSet& want = c.ExpectSSE ? sse : plain;
    for (int32_t code = 0; code < kSampleTypeCodes; ++code) {
      EXPECT_EQ(InputConversionFor(code), want.Input[code]) << code;
      EXPECT_EQ(OutputConversionFor(code), want.Output[code]) << code;
    }
    EXPECT_EQ(InstalledLimitHard(), want.LimitHard);
    EXPECT_EQ(InstalledLimitSoft(), want.LimitSoft);
    std::vector<float> block(5, 1.5f);
    LimitHard(block.data(), 5);
    EXPECT_THAT(block, ::testing::Each(1.0f));
  }
}
