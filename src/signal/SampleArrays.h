#pragma once
// The three array types every block of audio lives in. Growing keeps the
// elements that fit and fills new ones with 0; length 0 releases storage.
#include <cstdint>
#include <vector>

#include "signal/Frames.h"

using TSingleArray = std::vector<float>;
using TArrayOfSingleArray = std::vector<TSingleArray>;
using TDoubleArray = std::vector<double>;

// Sets the length of an array; a length of 0 or less releases its storage.
template <typename Array>
void SetLength(Array& array, TFrame length) {
  if (length <= 0) {
    Array().swap(array);
    return;
  }
  array.resize(static_cast<std::size_t>(length));
}

// Length as the signed count the rest of the system uses.
template <typename Array>
TFrame Length(const Array& array) {
  return static_cast<TFrame>(array.size());
}
