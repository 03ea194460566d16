#pragma once
// The work area of a transform object, placed for each transform: 64-byte
// aligned, whatever the alignment of the caller's blocks, and kWorkOffset
// bytes (mod 4 KiB) past the block the transform reads.
#include <cstddef>
#include <memory>

class TWorkArea {
public:
  // Storage for Bytes at every placement; replaces the previous storage,
  // released first. Allocates: call from a length setter only.
  void Resize(std::size_t Bytes);

  // The area for a transform that reads Source. No allocation, no lock.
  std::byte* Beside(const void* Source) const;

private:
  std::unique_ptr<std::byte[]> FStorage;
};
