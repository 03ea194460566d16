#pragma once
// The average of analysed responses as "analyze --average" prints it,
// beside the responses' own figures (RoomFiguresOutput.h): a table block
// headed "average of N responses" with the deviations of T20 and T30 as
// two more columns; CSV rows whose file is "average" with the deviations
// and the band's count in the columns kRoomAverageCsvColumns adds; the JSON
// object {"count": N, "bands": [...]} whose bands carry the figures' keys
// plus t20_sd_s, t30_sd_s and count.
#include <ostream>
#include <vector>

#include "analysis/RoomAverage.h"
#include "cli/RoomFiguresOutput.h"

inline constexpr const char* kRoomAverageCsvColumns = ",t20_sd_s,t30_sd_s,count";

void WriteRoomAverageTable(std::ostream& Out, const TRoomAverage& Average,
                           const std::vector<TAnalyzedChannel>& Channels);
void WriteRoomAverageCsvRows(std::ostream& Out, const TRoomAverage& Average,
                             const std::vector<TAnalyzedChannel>& Channels);
void WriteRoomAverageJson(std::ostream& Out, const TRoomAverage& Average,
                          const std::vector<TAnalyzedChannel>& Channels);
