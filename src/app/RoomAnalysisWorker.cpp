#include "app/RoomAnalysisWorker.h"

#include <exception>
#include <utility>

void TRoomAnalysisWorker::Start(TSingleArray Samples, double Rate, TBandSet Bands) {
  TLatestJobWorker::Start([Samples = std::move(Samples), Rate, Bands] {
    TRoomAnalysisResult result;
    try {
      TRoomAnalysisOptions options;
      options.Bands = Bands;
      result.Analysis = AnalyzeRoom(Samples, Rate, options);
    } catch (const std::exception& error) {
      result.Error = error.what();
    }
    return result;
  });
}
