#pragma once
// The files of one measurement with harmonics: the result OUT.wav holds the
// linear response as ever; OUT-h2.wav ... OUT-hK.wav beside it hold harmonic
// k's time-aligned response as the separation cuts it, in 32-bit float
// whatever the result's format, laid out by WrappedSamples
// (analysis/HarmonicSeparation.h: time 0 at index 0, the times before it
// wrapped to the end), each scaled by OUT.wav's one
// normalisation factor, so that levels compare across the files. Only a
// whole set of one measurement lies beside a result: the finish step
// writes H2 ... HK and removes what an earlier result of that name left,
// and every file of the set carries the take's stamp (TakeStamp.h), so that
// a set a kill or a race left mixed is refused when read.
#include <functional>
#include <string>
#include <vector>

#include "audiofile/InfoChunk.h"

#include "analysis/HarmonicSeparation.h"
#include "measurement/ResultTarget.h"
#include "measurement/SignalFile.h"

// "room1.wav", 3 -> "room1-h3.wav"; the folder and the extension stay,
// except that an AIFF result's harmonics are WAV files ("room1-h3.wav"
// beside "room1.aif"): AIFF cannot hold their float samples.
std::string HarmonicFileName(const std::string& ResultFile, int Order);

// Whether the second harmonic's file lies beside the result.
bool HasHarmonicFiles(const std::string& ResultFile);

// Told of a file of the set that ends before its header says (ShortfallText).
using THarmonicShortfall =
    std::function<void(const std::string& FileName, const std::string& Shortfall)>;

// The result and every harmonic file after it, H2 on, up to the first gap,
// as the separation cut them, each read as ReadSignalFile reads a first
// channel, none longer than MaximumFrames. Throws std::runtime_error for a
// file that cannot be read (EAudioFileError for the opener's refusals),
// harmonic files at another rate than the result or stamped with another
// take (CheckOneTake), or none at all, saying what to do.
THarmonicResponses ReadHarmonicResponses(const std::string& ResultFile, TFrame MaximumFrames,
                                         const THarmonicShortfall& OnShortfall = {});

// Writes Responses' H2 ... HK (as the finish step scaled them) beside
// Target as HarmonicFileName(Target.FileName, k), each laid out by
// WrappedSamples as 32-bit float at Target's rate, whatever the result's
// resolution (16 bits would put H5 decibels off), each with Info (the
// take's stamp) in its INFO chunk, and saved atomically, then removes the
// files of higher orders an earlier measurement of that name left. A write
// that fails removes every harmonic file of the result, this run's too, and
// throws std::runtime_error naming the file and the reason: the result then
// stands alone, never with a set partly of another measurement. Window
// thread (or the command line's main thread).
void WriteHarmonicFiles(const TResultTarget& Target, const THarmonicResponses& Responses,
                        const std::vector<TInfoField>& Info = {});

// Removes HarmonicFileName(ResultFile, k) for k = FromOrder ...
// kHighestHarmonicOrder where it is a file (or a link); what cannot be
// removed is left, silently. True when nothing of them is left.
bool RemoveHarmonicFiles(const std::string& ResultFile, int FromOrder = 2);
