#pragma once
// What one room channel is going to be heard: a ring of input samples ahead
// of the device's time, which the partition levels add their blocks into
// and the device reads a buffer at a time. Sized on the window thread; the
// rest allocates nothing and takes no lock (the device's thread).
#include <algorithm>
#include <vector>

#include "signal/Frames.h"

class THeardRing {
public:
  // Room for at least Span samples ahead of the oldest unread one.
  void SetSpan(TFrame Span) {
    TFrame length = 1;
    while (length < Span)
      length *= 2;
    FSamples.assign(static_cast<std::size_t>(length), 0.0f);
  }
  void Clear() { std::fill(FSamples.begin(), FSamples.end(), 0.0f); }

  // Adds Count samples to the times from Time on.
  void Add(TFrame Time, const float* Samples, TFrame Count) {
    Runs(Time, Count, [&](TFrame At, TFrame From, TFrame Length) {
      float* ring = FSamples.data() + At;
      for (TFrame i = 0; i < Length; ++i)
        ring[i] += Samples[From + i];
    });
  }
  void Read(TFrame Time, float* Dest, TFrame Count) const {
    Runs(Time, Count, [&](TFrame At, TFrame From, TFrame Length) {
      std::copy_n(FSamples.data() + At, Length, Dest + From);
    });
  }
  // Silence at the times from Time on, once they have been read.
  void Erase(TFrame Time, TFrame Count) {
    Runs(Time, Count, [&](TFrame At, TFrame, TFrame Length) {
      std::fill_n(FSamples.data() + At, Length, 0.0f);
    });
  }

private:
  // Calls Each(index, offset, length) for the contiguous stretches of the
  // ring that hold the times Time ... Time + Count: at most two.
  template <typename Run>
  void Runs(TFrame Time, TFrame Count, Run&& Each) const {
    const auto size = static_cast<TFrame>(FSamples.size());
    for (TFrame done = 0; done < Count;) {
      const TFrame at = (Time + done) & (size - 1);
      const TFrame length = std::min(Count - done, size - at);
      Each(at, done, length);
      done += length;
    }
  }

  std::vector<float> FSamples; // a power of two long
};
