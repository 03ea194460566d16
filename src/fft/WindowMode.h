#pragma once
#include <cstdint>

// The window functions an FFT object can apply before a forward transform.
// wmAlbrecht5T ... wmAlbrecht10T carry no coefficients: selecting one keeps
// the window that was bound before.
enum class TWindowMode : uint8_t {
  wmRectangular,
  wmBartlett,
  wmHanning,
  wmHamming,
  wmGaussian,
  wmBlackman,
  wmBlackmanHarris,
  wmFlatTop,
  wmWelch,
  wmAlbrecht2T,
  wmAlbrecht3T,
  wmAlbrecht4T,
  wmAlbrecht5T,
  wmAlbrecht6T,
  wmAlbrecht7T,
  wmAlbrecht8T,
  wmAlbrecht9T,
  wmAlbrecht10T,
};

inline constexpr int kWindowModeCount = 18;
