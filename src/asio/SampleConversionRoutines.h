#pragma once
// The routines behind the conversion table, for the variant files and the
// table itself. Everything else goes through SampleConversion.h.
#include <cstdint>

namespace conversion {

// Plain routines the variants fall back to for their tails.
void OutInt32LSB(const float* Source, void* Dest, int32_t Count);
void LimitHardPlain(float* Data, int32_t Count);
void LimitSoftPlain(float* Data, int32_t Count);

// The SSE set (x86 builds only): 4 samples per operation.
void OutInt32LSBSSE(const float* Source, void* Dest, int32_t Count);
void LimitHardSSE(float* Data, int32_t Count); // 16 samples per step
void LimitSoftSSE(float* Data, int32_t Count); // 4 samples per step

} // namespace conversion
