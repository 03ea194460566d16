#pragma once
// Sound strength G (ISO 3382-1) from one response, with the measurement's
// own direct sound as the free-field reference: the direct sound at the
// source-receiver distance D is what a free field gives there, and a free
// field falls as 1 / r, so its energy at 10 m is (D / 10)^2 times it:
//   G = 10 lg(E / E_direct) - 20 lg(D / 10),
// E the response's whole energy, E_direct the energy of the direct sound.
//
// The direct sound is the response windowed from kDirectSoundBeforeS
// before the onset to kDirectSoundAfterS after it, with half-Hann fades of
// kDirectSoundFadeS inside: long enough for a loudspeaker's impulse, short
// enough that at D >= kLeastSourceDistanceM the floor's and the walls'
// first reflections (which travel at least a few metres further) mostly
// arrive after it. In a band, the windowed direct sound and the response
// each go through the band's filter, so the window cuts in time before any
// filter spreads it; a band whose lower edge holds under two periods in
// the window cannot be told from its reflections and has no G. Nor has any
// band when the response's peak lies outside the window.
//
// Any thread; allocates.
#include <span>

#include "analysis/RoomAcoustics.h"

inline constexpr double kDirectSoundBeforeS = 0.001;
inline constexpr double kDirectSoundAfterS = 0.005;
inline constexpr double kDirectSoundFadeS = 0.0005;
inline constexpr double kLeastSourceDistanceM = 3;

// Sets G on every band of Analysis, the analysis of Response (the same
// samples), or the reason it is missing among the band's warnings.
// DistanceM: at least kLeastSourceDistanceM (std::invalid_argument else).
void AddSoundStrength(TRoomAnalysis& Analysis, std::span<const float> Response, double DistanceM);
