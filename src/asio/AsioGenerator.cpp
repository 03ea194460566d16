#include "asio/AsioGenerator.h"

#include <algorithm>

void TASIOGenerator::FillBlock(TArrayOfSingleArray& Buffers, bool /*IsOutput*/) {
  for (TSingleArray& buffer : Buffers)
    std::fill_n(buffer.begin(), std::min<std::size_t>(FBlockSize, buffer.size()), 0.0f);
}
