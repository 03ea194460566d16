// Conversion throughput of the common sample types, both ways, against
// memcpy of the same driver-format bytes in the same run. Prints one line
// per type and direction:
//   conversion type=<type> direction=<input|output> samples=<n> ns=<t> memcpy_ns=<m> ratio=<t/m>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "asio/SampleConversion.h"

namespace {
constexpr int32_t kSamples = 1024; // a few typical buffers' worth, in the first-level cache
constexpr ASIOSampleType kTypes[] = {ASIOSTInt16LSB, ASIOSTInt24LSB, ASIOSTInt32LSB,
                                     ASIOSTFloat32LSB};

// Every benchmark reads from and writes to the same two places of one block,
// a page and a quarter apart: memcpy's speed on this kind of processor
// depends on the distance between its buffers, and the reference must not
// change with where the allocator happens to put them.
struct TBuffers {
  alignas(4096) unsigned char Block[5 * 4096];
  unsigned char* Source() { return Block; }
  unsigned char* Dest() { return Block + 5120 + 4096 - 5120 % 4096; }
};
static_assert(kSamples * 8 <= 5 * 4096 - (5120 + 4096 - 5120 % 4096));

std::vector<float> Signal() {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> signal(kSamples);
  for (float& s : signal)
    s = uniform(random);
  return signal;
}

void Memcpy(benchmark::State& State, int32_t Width) {
  auto buffers = std::make_unique<TBuffers>();
  const auto bytes = static_cast<std::size_t>(kSamples) * Width;
  std::memset(buffers->Source(), 1, bytes);
  for (auto _ : State) {
    std::memcpy(buffers->Dest(), buffers->Source(), bytes);
    benchmark::DoNotOptimize(buffers->Dest());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(bytes));
}

void Output(benchmark::State& State, ASIOSampleType Type) {
  const TOutConvert convert = OutputConversionFor(Type);
  auto buffers = std::make_unique<TBuffers>();
  const std::vector<float> signal = Signal();
  auto* floats = reinterpret_cast<float*>(buffers->Source());
  std::copy(signal.begin(), signal.end(), floats);
  for (auto _ : State) {
    convert(floats, buffers->Dest(), kSamples);
    benchmark::DoNotOptimize(buffers->Dest());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * kSamples * SampleTypeBytes(Type));
}

void Input(benchmark::State& State, ASIOSampleType Type) {
  const TInConvert convert = InputConversionFor(Type);
  auto buffers = std::make_unique<TBuffers>();
  const std::vector<float> signal = Signal();
  OutputConversionFor(Type)(signal.data(), buffers->Source(), kSamples);
  auto* floats = reinterpret_cast<float*>(buffers->Dest());
  for (auto _ : State) {
    convert(buffers->Source(), floats, kSamples);
    benchmark::DoNotOptimize(floats);
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * kSamples * SampleTypeBytes(Type));
}
} // namespace

int main(int argc, char** argv) {
  for (int32_t width : {2, 3, 4})
    benchmark::RegisterBenchmark(("memcpy/" + std::to_string(width)).c_str(), Memcpy, width);
  for (ASIOSampleType type : kTypes) {
    benchmark::RegisterBenchmark((std::string("input/") + SampleTypeName(type)).c_str(), Input,
                                 type);
    benchmark::RegisterBenchmark((std::string("output/") + SampleTypeName(type)).c_str(), Output,
                                 type);
  }
  TBenchSummary summary;
  if (!RunBenchmarks(argc, argv, summary)) return 1;
  for (ASIOSampleType type : kTypes)
    for (const char* direction : {"input", "output"}) {
      const double ns = summary.Nanoseconds(std::string(direction) + "/" + SampleTypeName(type));
      const double reference =
          summary.Nanoseconds("memcpy/" + std::to_string(SampleTypeBytes(type)));
      if (ns <= 0 || reference <= 0) continue;
      std::printf("conversion type=%s direction=%s samples=%d ns=%.1f memcpy_ns=%.1f ratio=%.2f\n",
                  SampleTypeName(type), direction, kSamples, ns, reference, ns / reference);
    }
  return 0;
}
