#pragma once
// Runs the room-acoustic analysis of a response off the window thread: a
// 3 s response takes some tens of milliseconds on all cores, a long one far
// more, and the window stays responsive meanwhile. One worker thread, one
// job at a time; a request made while one runs replaces any request still
// waiting, and only the newest request's result is delivered, so a stale
// response never overwrites a newer one.
//
// Threads: Start, Busy and the destructor on the window thread; the
// analysis on the worker thread (never the audio thread); Finished runs on
// the window thread, from its event loop. The destructor waits for a running
// analysis to end and drops its result.
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "analysis/RoomAcoustics.h"
#include "signal/SampleArrays.h"

struct TRoomAnalysisResult {
  std::optional<TRoomAnalysis> Analysis;
  std::string Error; // set exactly when Analysis is empty
};

class TRoomAnalysisWorker : public QObject {
public:
  TRoomAnalysisWorker();
  ~TRoomAnalysisWorker() override;

  // Analyses Samples at Rate into the bands of Bands.
  void Start(TSingleArray Samples, double Rate, TBandSet Bands);
  // A request has not been answered yet.
  bool Busy() const { return FDelivered != FRequested; }

  std::function<void(const TRoomAnalysisResult& Result)> Finished;

private:
  struct TJob {
    TSingleArray Samples;
    double Rate = 0;
    TBandSet Bands = TBandSet::bsOctave;
    uint64_t Number = 0;
  };
  void Run();
  // The window thread's side of a finished job.
  void customEvent(QEvent* Event) override;
  void Deliver(uint64_t Number, TRoomAnalysisResult Result);
  struct TDone {
    uint64_t Number = 0;
    TRoomAnalysisResult Result;
  };

  std::mutex FLock;
  std::condition_variable FWake;
  std::optional<TJob> FWaiting; // under FLock
  bool FStopping = false;       // under FLock
  std::optional<TDone> FDone;   // under FLock: the last job's result
  // Window thread only.
  uint64_t FRequested = 0, FDelivered = 0;
  std::thread FThread;
};
