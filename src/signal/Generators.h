#pragma once
// Excitation generators. Frequencies are fractions of the sample rate
// (cycles per sample). The range forms write samples First ... Last - 1
// (swapped if First > Last) and neither check nor resize the channel; the
// whole-channel forms cover 0 ... the container's MaximumTime. No generator
// notifies the chart.
#include <cstdint>

class TTimeDomainChannel;

void GenerateNoise(TTimeDomainChannel& Channel, int32_t First, int32_t Last);
void GenerateSignNoise(TTimeDomainChannel& Channel, int32_t First, int32_t Last);
void GenerateLinearSweep(TTimeDomainChannel& Channel, int32_t First, int32_t Last,
                         float StartFrequency, float StopFrequency);
void GenerateLogSweep(TTimeDomainChannel& Channel, int32_t First, int32_t Last,
                      float StartFrequency, float StopFrequency);

void GenerateNoise(TTimeDomainChannel& Channel);
void GenerateSignNoise(TTimeDomainChannel& Channel);
void GenerateLinearSweep(TTimeDomainChannel& Channel, float StartFrequency, float StopFrequency);
void GenerateLogSweep(TTimeDomainChannel& Channel, float StartFrequency, float StopFrequency);
