#pragma once
// The room-acoustic figures of analysed channels as "analyze" prints them:
// an aligned table per channel (a row per band, "—" for a missing figure,
// then the warnings), CSV (a row per file, channel and band) or JSON (an
// object per file and channel, an array when there is more than one; null
// for a missing figure). Numbers are rounded to what the figures can tell:
// a millisecond for decay times, a hundredth of a dB.
#include <ostream>
#include <string>
#include <vector>

#include "analysis/RoomAcoustics.h"
#include "analysis/RoomFigureColumns.h"

struct TAnalyzedChannel {
  std::string File;
  int32_t Channel = 0;
  TRoomAnalysis Analysis;
};

// The figures' columns, and G's when a band of Channels has one.
std::vector<TRoomFigureColumn> RoomColumns(const std::vector<TAnalyzedChannel>& Channels);

void WriteRoomTable(std::ostream& Out, const std::vector<TAnalyzedChannel>& Channels);
// ExtraColumns: heading fields after "warnings" that every row leaves empty
// (the average's, RoomAverageOutput.h).
void WriteRoomCsv(std::ostream& Out, const std::vector<TAnalyzedChannel>& Channels,
                  const std::string& ExtraColumns = {});
// AlwaysArray: an array even for one channel.
void WriteRoomJson(std::ostream& Out, const std::vector<TAnalyzedChannel>& Channels,
                   bool AlwaysArray = false);

// The warnings about whole responses ("room.wav, channel 0: bands left out
// ..."), for the formats that have no place for them.
std::vector<std::string> ResponseWarnings(const std::vector<TAnalyzedChannel>& Channels);
