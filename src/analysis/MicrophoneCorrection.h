#pragma once
// Divides a microphone's calibration out of an impulse response measured
// through it. The correction is 1 / H_mic on the transform's bins, its
// magnitude from the file's interpolation; its phase from the file when the
// file gives one, else the minimum phase of that magnitude (MinimumPhase.h),
// so that the corrected response stays causal. The transform is zero-padded
// to at least twice the response (and kMicrophoneCorrectionLeastTransform)
// so that the correction's own tail does not wrap onto the response's start;
// the response keeps its length.
//
// Any thread; allocates its work arrays; sizes FFT objects (the tables' lock).
#include <cstdint>
#include <span>

#include "analysis/MicrophoneCalibration.h"

inline constexpr int32_t kMicrophoneCorrectionLeastTransform = 1 << 16;

void DivideOutMicrophone(std::span<float> Response, double Rate,
                         const TMicrophoneCalibration& Calibration);
