#include "fft/FFTTables.h"

TFFTTables& TFFTTables::Instance() {
  static TFFTTables tables;
  return tables;
}

TFFTTables::TFFTTables() {
  for (int32_t length = 2; length <= 32768; length *= 2)
    FCache.push_back(std::make_unique<TLUTListObject>(length));
}

const TBitReversedLUT& TFFTTables::FindOrAppend(int32_t Length) {
  for (const auto& entry : FCache)
    if (entry->Length == Length) return *entry->BitReversedLUT;
  FCache.push_back(std::make_unique<TLUTListObject>(Length));
  return *FCache.back()->BitReversedLUT;
}

template <>
TTransformTables<float> TFFTTables::Prepare<float>(int32_t Length, int32_t Order) {
  std::lock_guard lock(FLock);
  FSingleCosines.GrowTo(Order);
  return {&FindOrAppend(Length), FSingleCosines.Data()};
}

template <>
TTransformTables<double> TFFTTables::Prepare<double>(int32_t Length, int32_t Order) {
  std::lock_guard lock(FLock);
  FDoubleCosines.GrowTo(Order);
  return {&FindOrAppend(Length), FDoubleCosines.Data()};
}

std::vector<int32_t> TFFTTables::CachedLengths() {
  std::lock_guard lock(FLock);
  std::vector<int32_t> lengths;
  for (const auto& entry : FCache)
    lengths.push_back(entry->Length);
  return lengths;
}

int32_t TFFTTables::SingleCosineLevel() {
  std::lock_guard lock(FLock);
  return FSingleCosines.Level();
}

int32_t TFFTTables::DoubleCosineLevel() {
  std::lock_guard lock(FLock);
  return FDoubleCosines.Level();
}

std::vector<float> TFFTTables::SingleCosines() {
  std::lock_guard lock(FLock);
  const float* data = FSingleCosines.Data();
  return data ? std::vector<float>(data, data + FSingleCosines.Length()) : std::vector<float>{};
}

std::vector<double> TFFTTables::DoubleCosines() {
  std::lock_guard lock(FLock);
  const double* data = FDoubleCosines.Data();
  return data ? std::vector<double>(data, data + FDoubleCosines.Length()) : std::vector<double>{};
}
