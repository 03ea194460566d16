#pragma once
// Runs the room-acoustic analysis of a response off the window thread: a
// 3 s response takes some tens of milliseconds on all cores, a long one far
// more, and the window stays responsive meanwhile. The newest request only
// is answered (LatestJobWorker.h, which says on which thread what runs).
#include <string>

#include "analysis/RoomAcoustics.h"
#include "app/LatestJobWorker.h"
#include "signal/SampleArrays.h"

struct TRoomAnalysisResult {
  std::optional<TRoomAnalysis> Analysis;
  std::string Error; // set exactly when Analysis is empty
};

class TRoomAnalysisWorker : public TLatestJobWorker<TRoomAnalysisResult> {
public:
  // Analyses Samples at Rate into the bands of Bands.
  void Start(TSingleArray Samples, double Rate, TBandSet Bands);
};
