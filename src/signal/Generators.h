#pragma once
// Excitation generators. Frequencies are fractions of the sample rate
// (cycles per sample). The range forms write samples First ... Last - 1
// (swapped if First > Last) and neither check nor resize the channel; the
// whole-channel forms cover 0 ... the container's MaximumTime. No generator
// notifies the container's observer.
#include "signal/Frames.h"

class TTimeDomainChannel;

void GenerateNoise(TTimeDomainChannel& Channel, TFrame First, TFrame Last);
void GenerateSignNoise(TTimeDomainChannel& Channel, TFrame First, TFrame Last);
void GenerateLinearSweep(TTimeDomainChannel& Channel, TFrame First, TFrame Last,
                         float StartFrequency, float StopFrequency);
void GenerateLogSweep(TTimeDomainChannel& Channel, TFrame First, TFrame Last, float StartFrequency,
                      float StopFrequency);

void GenerateNoise(TTimeDomainChannel& Channel);
void GenerateSignNoise(TTimeDomainChannel& Channel);
void GenerateLinearSweep(TTimeDomainChannel& Channel, float StartFrequency, float StopFrequency);
void GenerateLogSweep(TTimeDomainChannel& Channel, float StartFrequency, float StopFrequency);
