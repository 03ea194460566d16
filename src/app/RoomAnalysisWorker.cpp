#include "app/RoomAnalysisWorker.h"

#include <QCoreApplication>
#include <QEvent>

#include <exception>
#include <optional>
#include <utility>

TRoomAnalysisWorker::TRoomAnalysisWorker() : FThread([this] { Run(); }) {}

TRoomAnalysisWorker::~TRoomAnalysisWorker() {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FStopping = true;
    FWaiting.reset();
  }
  FWake.notify_one();
  FThread.join();
}

void TRoomAnalysisWorker::Start(TSingleArray Samples, double Rate, TBandSet Bands) {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FWaiting = TJob{std::move(Samples), Rate, Bands, ++FRequested};
  }
  FWake.notify_one();
}

void TRoomAnalysisWorker::Run() {
  for (;;) {
    TJob job;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [this] { return FStopping || FWaiting; });
      if (FStopping) return;
      job = std::move(*FWaiting);
      FWaiting.reset();
    }
    TRoomAnalysisResult result;
    try {
      TRoomAnalysisOptions options;
      options.Bands = job.Bands;
      result.Analysis = AnalyzeRoom(job.Samples, job.Rate, options);
    } catch (const std::exception& error) {
      result.Error = error.what();
    }
    // Handed to the window thread under the lock, with an event that
    // carries nothing: what the worker wrote is read only after the lock
    // orders it. Dropped there if a newer request came; an event still
    // queued for this object when it goes is discarded.
    {
      const std::lock_guard<std::mutex> lock(FLock);
      FDone = TDone{job.Number, std::move(result)};
    }
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }
}

void TRoomAnalysisWorker::customEvent(QEvent*) {
  std::optional<TDone> done;
  {
    const std::lock_guard<std::mutex> lock(FLock);
    done.swap(FDone);
  }
  if (done) Deliver(done->Number, std::move(done->Result));
}

void TRoomAnalysisWorker::Deliver(uint64_t Number, TRoomAnalysisResult Result) {
  if (Number != FRequested) return;
  FDelivered = Number;
  if (Finished) Finished(Result);
}
