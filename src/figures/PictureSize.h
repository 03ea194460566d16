#pragma once
// The size of a figure's picture in pixels: what the plot layer writes and
// the chart layer paints. Plain data; any thread.
#include <cstdint>

struct TPictureSize {
  int32_t Width = 800, Height = 500;
};
