#include "fft/WorkArea.h"

#include <cstdint>

namespace {

// Large blocks from the allocator share their address modulo 4 KiB, and then
// a store to the work area at some offset stalls the loads from the other
// block at the same offset (4K aliasing): the first inverse pass, which
// reads the spectrum and writes the work area, ran 40% slower so. 2176 = 34
// cache lines keeps every pass's nearby offsets apart.
constexpr uintptr_t kWorkOffset = 2176;
constexpr uintptr_t kPage = 4096;
// Vectors of 64 bytes that straddle two cache lines cost two accesses: the
// forward ran up to 28% slower on blocks 16 bytes off that alignment.
constexpr uintptr_t kLine = 64;

uintptr_t Address(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

} // namespace

void TWorkArea::Resize(std::size_t Bytes) {
  FStorage.reset();
  FStorage = std::make_unique<std::byte[]>(Bytes + kPage + kLine);
}

std::byte* TWorkArea::Beside(const void* Source) const {
  const uintptr_t start = Address(FStorage.get());
  const uintptr_t aligned = (start + kLine - 1) & ~(kLine - 1);
  const uintptr_t shift = ((Address(Source) & ~(kLine - 1)) + kWorkOffset - aligned) % kPage;
  return FStorage.get() + (aligned - start) + shift; // shift is a multiple of kLine
}
