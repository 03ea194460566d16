#pragma once
// The device's two level factors: a digital gain on every recorded input and
// an attenuation of the played excitation. Set in decibels within the device
// dialog's ranges, applied by the engine as linear factors (the level
// conversions' DecibelToAmplitude, so 0 dB is exactly 1 and changes nothing).
inline constexpr double kMinimumInputGainDb = -40.0;
inline constexpr double kMaximumInputGainDb = 40.0;
inline constexpr double kMinimumOutputAttenuationDb = -96.0;
inline constexpr double kMaximumOutputAttenuationDb = 0.0;
