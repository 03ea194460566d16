#pragma once
// The real FFT's shared cosine table: level L (3, 4, ...) holds
// cos(i*pi/(2h)), i = 0 ... h-1, h = 2^(L-1), at entries h-4 ... 2h-5, so a
// transform of order m reads levels 3 ... m-1 from 2^(m-1) - 4 entries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

template <typename T>
class TCosineTable {
public:
  // The next level to build: every order up to Level() is covered.
  int32_t Level() const { return FLevel; }

  // Entries of the current table; nullptr while it is empty.
  const T* Data() const { return FVersions.empty() ? nullptr : FVersions.back()->data(); }
  int32_t Length() const {
    return FVersions.empty() ? 0 : static_cast<int32_t>(FVersions.back()->size());
  }

  // Adds the levels up to Order - 1. Growth builds a new table and keeps the
  // old one alive, so a transform sized earlier can read its (equal) entries
  // while another thread grows the table. The caller holds the tables lock.
  //
  // Every entry is cos(i pi / (2h)) in long double, rounded to T. An even
  // entry of a level equals entry i/2 of the level before: (2i) pi / (4h) is
  // i pi / (2h) scaled by powers of two, the same long double. So it is
  // copied, and only the odd entries are computed, on several threads for
  // the long levels (the first 2^22-point transform would otherwise spend a
  // third of a second here).
  void GrowTo(int32_t Order) {
    if (Order <= FLevel) return;
    auto grown = std::make_unique<std::vector<T>>();
    grown->reserve((std::size_t{1} << (Order - 1)) - 4);
    if (!FVersions.empty()) *grown = *FVersions.back();
    for (; FLevel < Order; ++FLevel) {
      const int64_t h = int64_t{1} << (FLevel - 1);
      const std::size_t start = grown->size();
      grown->resize(start + static_cast<std::size_t>(h));
      T* level = grown->data() + start;
      const T* previous = FLevel > 3 ? level - h / 2 : nullptr;
      FillLevel(level, previous, h);
    }
    FVersions.push_back(std::move(grown));
  }

private:
  static T Entry(int64_t I, int64_t H) {
    return static_cast<T>(
        std::cos(static_cast<long double>(I) * 3.141592653589793238462643383279502884L /
                 static_cast<long double>(2 * H)));
  }

  static void FillRange(T* Level, const T* Previous, int64_t H, int64_t First, int64_t Last) {
    for (int64_t i = First; i < Last; ++i)
      Level[i] = Previous && i % 2 == 0 ? Previous[i / 2] : Entry(i, H);
  }

  static void FillLevel(T* Level, const T* Previous, int64_t H) {
    constexpr int64_t kPerThread = int64_t{1} << 15;
    const auto threads =
        static_cast<int64_t>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, 16u));
    const int64_t parts = std::clamp<int64_t>(H / kPerThread, 1, threads);
    std::vector<std::thread> workers;
    for (int64_t p = 1; p < parts; ++p)
      workers.emplace_back(FillRange, Level, Previous, H, H * p / parts, H * (p + 1) / parts);
    FillRange(Level, Previous, H, 0, H / parts);
    for (std::thread& worker : workers)
      worker.join();
  }

  std::vector<std::unique_ptr<std::vector<T>>> FVersions;
  int32_t FLevel = 3;
};
