#pragma once

// sqrt(2)/2 in 64-bit precision, used by the 8-point stages.
inline constexpr double kSqrt2Half = 0.7071067811865476;
