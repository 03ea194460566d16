#pragma once
// The measurement's containers hold one channel per recorded input (the
// recording, the noise floor) or per result channel (the impulse
// response). Window thread, while no other thread uses the container.
#include <cstdint>
#include <span>

#include "signal/Domain.h"

// Adds channels at the end, or deletes them from the end, until Domain has
// Count (at least 1). Channels that stay keep their name, colour and
// samples; new ones hold MaximumTime zeros and, past the eighth (which the
// containers leave without a colour), a colour of their own, so that a
// chart shows every channel.
void MatchChannelCount(TTimeDomain& Domain, int32_t Count);

// Channel's samples, MaximumTime long at most; none for a channel Domain
// lacks.
std::span<const float> Samples(const TTimeDomain& Domain, int32_t Channel);
