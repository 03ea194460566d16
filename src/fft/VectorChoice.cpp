#include "fft/VectorChoice.h"

#include <cstdlib>
#include <cstring>

namespace {

struct TSetInfo {
  TVectorSet Set;
  const char* Name;
  const char* Requirement; // what the processor needs, as a refusal says it
};

constexpr TSetInfo kSets[] = {{TVectorSet::Plain, "plain", "nothing"},
                              {TVectorSet::Sse2, "sse2", "an x86-64 processor"},
                              {TVectorSet::Avx2, "avx2", "AVX2"},
                              {TVectorSet::Avx512, "avx512", "AVX-512 (F, DQ and VL) and AVX2"}};

bool Runs(TVectorSet Set, const TVectorFeatures& Features) {
#if defined(__x86_64__)
  return Set <= TVectorSet::Sse2 || (Features.Avx2 && (Set == TVectorSet::Avx2 || Features.Avx512));
#else
  (void)Features;
  return Set == TVectorSet::Plain;
#endif
}

// "plain, sse2 or avx2" for the sets the processor runs.
std::string RunnableList(const TVectorFeatures& Features) {
  std::string list;
  const TVectorSet last = FastestVectorSet(Features);
  for (const TSetInfo& info : kSets) {
    if (!Runs(info.Set, Features)) continue;
    if (!list.empty()) list += info.Set == last ? " or " : ", ";
    list += info.Name;
  }
  return list;
}

} // namespace

const char* VectorSetName(TVectorSet Set) {
  return kSets[static_cast<int>(Set)].Name;
}

TVectorSet FastestVectorSet(const TVectorFeatures& Features) {
  TVectorSet fastest = TVectorSet::Plain;
  for (const TSetInfo& info : kSets)
    if (Runs(info.Set, Features)) fastest = info.Set;
  return fastest;
}

TVectorChoice ChooseVectorSet(const char* Value, const TVectorFeatures& Features) {
  const TVectorSet fastest = FastestVectorSet(Features);
  if (Value == nullptr || *Value == '\0') return {fastest, {}};
  const std::string unset = ", or leave ZEZAVO_VECTOR unset for the fastest.";
  for (const TSetInfo& info : kSets) {
    if (std::strcmp(Value, info.Name) != 0) continue;
    if (Runs(info.Set, Features)) return {info.Set, {}};
    return {fastest, std::string("ZEZAVO_VECTOR=") + Value + ": the " + Value + " set needs " +
                         info.Requirement + ", which this processor lacks. Use " +
                         RunnableList(Features) + unset};
  }
  return {fastest, std::string("ZEZAVO_VECTOR=") + Value +
                       " names no vector set. Use plain, sse2, avx2 or avx512 (this processor "
                       "runs " +
                       RunnableList(Features) + ")" + unset};
}

const TVectorChoice& ProcessVectorChoice() {
  static const TVectorChoice choice =
      ChooseVectorSet(std::getenv("ZEZAVO_VECTOR"), DetectedVectorFeatures());
  return choice;
}
