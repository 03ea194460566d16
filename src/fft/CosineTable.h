#pragma once
// The real FFT's shared cosine table: level L (3, 4, ...) holds
// cos(i*pi/(2h)), i = 0 ... h-1, h = 2^(L-1), at entries h-4 ... 2h-5, so a
// transform of order m reads levels 3 ... m-1 from 2^(m-1) - 4 entries.
#include <cmath>
#include <cstdint>
#include <memory>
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
  void GrowTo(int32_t Order) {
    if (Order <= FLevel) return;
    auto grown = std::make_unique<std::vector<T>>();
    grown->reserve((std::size_t{1} << (Order - 1)) - 4);
    if (!FVersions.empty()) *grown = *FVersions.back();
    for (; FLevel < Order; ++FLevel) {
      const int64_t h = int64_t{1} << (FLevel - 1);
      for (int64_t i = 0; i < h; ++i)
        grown->push_back(static_cast<T>(
            std::cos(static_cast<long double>(i) * 3.141592653589793238462643383279502884L /
                     static_cast<long double>(2 * h))));
    }
    FVersions.push_back(std::move(grown));
  }

private:
  std::vector<std::unique_ptr<std::vector<T>>> FVersions;
  int32_t FLevel = 3;
};
